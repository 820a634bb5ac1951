/*
 * Builds the shared state in member order, so config and draws exist before the three catalogues
 * that share them with bets; the clock then takes the configured offset.
 */
#include "ServiceData.h"

namespace qinglan::planserver {

ServiceData::ServiceData(PlanServiceConfig configuration)
    : config(std::move(configuration)), draws(config.seed, config.drawDelay),
      ownPlans(draws, bets, config.seed, CatalogueStyle{"青岚排名计划1", {"天枢", "天璇", "天玑"}}),
      secondPlans(draws, bets, config.seed, CatalogueStyle{"青岚排名计划2", {"青龙", "白虎", "朱雀"}}),
      giftPlans(draws, bets, config.seed, CatalogueStyle{"泓渊阁", {"泓渊甲", "泓渊乙"}}),
      accounts(config.accountsFile)
{
    clock.setOffset(config.clockOffset);
    // A start moment overrides that offset, because moveTo recomputes it.
    if (config.clockStart)
        clock.moveTo(*config.clockStart);
}

bool ServiceData::recomputing(LocalTime now) const
{
    return now < draws.latestPublished(now).publishTime + config.recomputeTime;
}

} // namespace qinglan::planserver
