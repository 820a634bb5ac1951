/*
 * Converts a plan's number text into a membership table over every bet value of its play class,
 * and caches one table per play class, kind and text. The mutex is held only for the lookup and
 * the final insert, so two threads may convert the same key at once. try_emplace then keeps
 * whichever table was stored first, and both callers receive that one.
 */
#include "BetSets.h"

#include "Proposals.h"
#include "text/TextUtil.h"
#include "plans/PlanConversion.h"

namespace qinglan::planserver {

std::shared_ptr<const BetSets::Table> BetSets::betsFor(std::string_view playClass, std::string_view kind,
                                                       std::string_view numberText)
{
    std::string key;
    // The three parts are joined with "|" to form the cache key.
    key.append(playClass).append("|").append(kind).append("|").append(numberText);
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_tables.find(key); found != m_tables.end())
            return found->second;
    }

    const int width = PlayClassWidth(playClass);
    // The table has 10^width entries; for example, width 3 gives 1000 entries indexed 0 to 999.
    std::size_t size = 1;
    for (int i = 0; i < width; ++i)
        size *= 10;
    auto table = std::make_shared<Table>(size, false);
    // The conversion reads only the class (field 1) and the kind (field 3) of a play name.
    const std::string playName = std::string(playClass) + "_" + "_" + std::string(kind);
    const auto bets = ConvertPlanToBets(playName, numberText);
    if (bets.ok()) {
        for (const auto bet : Split(bets.value(), " ")) {
            // Bets of another length or with non-digits are skipped, and a failed conversion
            // leaves every entry false.
            if (static_cast<int>(bet.size()) != width)
                continue;
            std::size_t value = 0;
            bool digits = true;
            for (const char c : bet) {
                digits = digits && c >= '0' && c <= '9';
                value = value * 10 + static_cast<std::size_t>(c - '0');
            }
            if (digits && value < size)
                (*table)[value] = true;
        }
    }

    std::lock_guard lock(m_mutex);
    // If another thread stored this key meanwhile, its table is returned and this one is dropped.
    return m_tables.try_emplace(key, std::move(table)).first->second;
}

} // namespace qinglan::planserver
