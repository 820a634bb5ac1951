#pragma once

#include "AccountStore.h"
#include "BetSets.h"
#include "DrawSource.h"
#include "PlanCatalogue.h"
#include "PlanServiceConfig.h"
#include "ServiceClock.h"

namespace qinglan::planserver {

// Everything the servers of one service share. The servers answer on their own threads; each part
// guards itself (the clock is atomic, the catalogues and accounts lock, the draws are pure).
struct ServiceData
{
    explicit ServiceData(PlanServiceConfig configuration);

    // True while the plans are being recomputed after the newest draw.
    bool recomputing(LocalTime now) const;

    PlanServiceConfig config;
    ServiceClock clock;
    DrawSource draws;
    BetSets bets;
    PlanCatalogue ownPlans;    // 青岚排名计划1, the plan server
    PlanCatalogue secondPlans; // 青岚排名计划2, the second plan server
    PlanCatalogue giftPlans;   // the complimentary source of the line servers
    AccountStore accounts;
};

} // namespace qinglan::planserver
