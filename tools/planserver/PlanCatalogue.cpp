/*
 * Builds the plays and plans of one plan source and derives each plan's history of hits and misses
 * from the published draws. The constructor lays out plays from the known plan kinds, then one
 * plan per persona and play. proposal gives the bet text a plan makes for a cycle, and compute
 * walks cycles forward through the draws. record caches each result per plan under a mutex and
 * rebuilds it when the newest draw changes, while scoreAt and ranked turn these histories into
 * scores and orderings.
 */
#include "PlanCatalogue.h"

#include "Proposals.h"
#include "draws/PeriodCode.h"
#include "text/TextUtil.h"
#include "plans/PlanConversion.h"

#include <algorithm>

namespace qinglan::planserver {
namespace {

std::vector<std::string_view> PlacesOf(std::string_view playClass)
{
    if (playClass == "二星")
        return {"前二", "后二"};
    if (playClass == "三星")
        return {"前三", "后三"};
    if (playClass == "四星")
        return {"前四", "后四"};
    return {"五星"};
}

// How many draws a proposal of this kind stays in play: enough that a typical proposal hits in
// about two cycles of three or more, so hit rates spread between kinds instead of all reading 100%.
int PeriodCountOf(std::string_view playClass, std::string_view kind, BetSets& bets)
{
    // A fixed stream: play names must not change with the seed, saved schemes refer to them.
    MixStream stream(MixText(0, std::string(playClass) + std::string(kind)));
    const auto table = bets.betsFor(playClass, kind, MakeProposal(playClass, kind, stream));
    // The share of table entries set to true, that is, of sub-number values the proposal would
    // hit.
    const double chance =
        table->empty() ? 0.0
                       : static_cast<double>(std::count(table->begin(), table->end(), true)) / table->size();
    double missAll = 1.0;
    // Gives the smallest count of draws, up to 4, at which the chance of at least one hit reaches
    // 60%, else 5. With a chance of 0.3, missing every draw runs 0.7, 0.49, 0.343, so it returns
    // 3; an empty table gives 5.
    for (int periods = 1; periods < 5; ++periods) {
        missAll *= 1.0 - chance;
        if (1.0 - missAll >= 0.6)
            return periods;
    }
    return 5;
}

} // namespace

std::string Play::name() const
{
    return playClass + "_" + places + "_" + kind + "_" + periodText() + "_" + std::to_string(quantity);
}

Score PlanRecord::scoreAt(std::int64_t period) const
{
    Score score;
    int counted = 0;
    // Walks back from the newest finished cycle, skipping cycles decided after period, until 30
    // cycles have been counted.
    for (auto cycle = finished.rbegin(); cycle != finished.rend() && counted < kScoreWindow; ++cycle) {
        if (cycle->deciding > period)
            continue;
        ++counted;
        (cycle->hit ? score.hits : score.misses) += 1;
    }
    return score;
}

PlanCatalogue::PlanCatalogue(const DrawSource& draws, BetSets& bets, std::uint64_t seed, CatalogueStyle style)
    : m_draws(draws), m_bets(bets), m_seed(MixText(seed, style.salt))
{
    for (const PlanKind& kind : KnownPlanKinds()) {
        for (const auto places : PlacesOf(kind.playClass)) {
            Play play;
            play.playClass = kind.playClass;
            play.places = places;
            play.kind = kind.kind;
            play.periodCount = PeriodCountOf(kind.playClass, kind.kind, m_bets);
            play.quantity = KindQuantity(kind.kind);
            play.positions = PositionSet::fromGroupName(places).value_or(PositionSet{});
            m_plays.push_back(std::move(play));
        }
    }
    // Persona by persona, so that the first page of a plan list shows a mix of plays.
    for (const auto& persona : style.personas) {
        for (std::size_t p = 0; p < m_plays.size(); ++p) {
            const Play& play = m_plays[p];
            Plan plan;
            plan.id = static_cast<int>(m_plans.size());
            // 五星 plays are named by their kind alone (五星1胆), the others by places and kind.
            plan.name =
                (StartsWith(play.kind, play.places) ? play.kind : play.places + play.kind) + "-" + persona;
            plan.play = static_cast<int>(p);
            // The key depends on the seed salted by the style and on the plan's name, so sources
            // with different salts propose differently under the same names.
            plan.key = MixText(m_seed, plan.name);
            m_plans.push_back(std::move(plan));
        }
    }
}

std::vector<int> PlanCatalogue::plansOfPlay(int play) const
{
    std::vector<int> ids;
    for (const Plan& plan : m_plans) {
        if (plan.play == play)
            ids.push_back(plan.id);
    }
    return ids;
}

std::optional<int> PlanCatalogue::findPlan(std::string_view name) const
{
    for (const Plan& plan : m_plans) {
        if (plan.name == name)
            return plan.id;
    }
    return std::nullopt;
}

std::optional<int> PlanCatalogue::findPlay(std::string_view playName) const
{
    for (std::size_t p = 0; p < m_plays.size(); ++p) {
        if (m_plays[p].name() == playName)
            return static_cast<int>(p);
    }
    return std::nullopt;
}

std::vector<int> PlanCatalogue::playsOf(std::string_view playClass, std::string_view places) const
{
    std::vector<int> ids;
    for (std::size_t p = 0; p < m_plays.size(); ++p) {
        if (m_plays[p].playClass == playClass && m_plays[p].places == places)
            ids.push_back(static_cast<int>(p));
    }
    return ids;
}

std::string PlanCatalogue::proposal(const Plan& plan, std::int64_t first) const
{
    // A plan keeps a small repertoire of texts and picks one per cycle: the texts look alike from
    // cycle to cycle as a real plan's do, and the conversions stay few.
    const Play& play = playOf(plan);
    // Only the plan key and the cycle's first period choose the pick, so the stream seed takes one
    // of kProposalPool values per plan, and a rebuilt history repeats the same texts.
    const auto pick = Mix(plan.key ^ Mix(static_cast<std::uint64_t>(first))) % kProposalPool;
    MixStream stream(Mix(plan.key + pick + 1));
    return MakeProposal(play.playClass, play.kind, stream);
}

int PlanCatalogue::subNumberValue(const Play& play, std::int64_t index) const
{
    const std::string number = m_draws.numberAt(index);
    int value = 0;
    // Joins the digits at the play's positions in order: for the number 12345 and positions 4 and
    // 5 the value is 45.
    for (int position = 1; position <= 5; ++position) {
        if (play.positions.contains(position))
            value = value * 10 + (number[static_cast<std::size_t>(position - 1)] - '0');
    }
    return value;
}

std::shared_ptr<const PlanRecord> PlanCatalogue::compute(const Plan& plan, std::int64_t latest)
{
    const Play& play = playOf(plan);
    auto record = std::make_shared<PlanRecord>();
    record->latest = latest;

    // Floor division, also for negative indexes: latest = -1 gives day -1, not 0.
    const std::int64_t dayOfLatest = latest >= 0 ? latest / kDrawsPerDay : (latest + 1) / kDrawsPerDay - 1;
    std::int64_t next = (dayOfLatest - 1) * kDrawsPerDay;
    while (true) {
        Cycle cycle;
        cycle.first = next;
        cycle.last = next + play.periodCount - 1;
        cycle.numberText = proposal(plan, next);
        // A cycle whose first draw is not yet published is the open one, awaiting that first draw.
        if (next > latest) {
            cycle.deciding = next;
            record->open = std::move(cycle);
            break;
        }
        const auto bets = m_bets.betsFor(play.playClass, play.kind, cycle.numberText);
        bool decided = false;
        // Only published draws are checked; the first whose sub-number is set in the bet table
        // ends the cycle as a hit.
        for (std::int64_t index = cycle.first; index <= std::min(cycle.last, latest); ++index) {
            const auto value = static_cast<std::size_t>(subNumberValue(play, index));
            if (value < bets->size() && (*bets)[value]) {
                cycle.deciding = index;
                cycle.hit = true;
                decided = true;
                break;
            }
        }
        // No hit and every draw of the cycle published: a miss, decided by the last draw.
        if (!decided && cycle.last <= latest) {
            cycle.deciding = cycle.last;
            decided = true;
        }
        // No hit yet and draws still to come: the cycle stays open, awaiting the draw after
        // latest.
        if (!decided) {
            cycle.deciding = latest + 1;
            record->open = std::move(cycle);
            break;
        }
        // The next cycle starts right after the deciding draw, so an early hit shortens the cycle.
        next = cycle.deciding + 1;
        record->finished.push_back(std::move(cycle));
    }
    return record;
}

std::shared_ptr<const PlanRecord> PlanCatalogue::record(int plan, std::int64_t latest)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_records.find(plan);
        // A cached record serves only for the same latest draw; any other value rebuilds it.
        if (found != m_records.end() && found->second->latest == latest)
            return found->second;
    }
    // Built outside the lock, so concurrent requests may each build the same record.
    auto fresh = compute(m_plans.at(static_cast<std::size_t>(plan)), latest);
    std::lock_guard lock(m_mutex);
    auto& slot = m_records[plan];
    // A slower request may finish after a newer draw was recorded: keep the newest.
    if (!slot || slot->latest <= latest)
        slot = fresh;
    return fresh;
}

std::vector<int> PlanCatalogue::ranked(std::vector<int> plans, std::int64_t period, std::int64_t latest)
{
    std::vector<std::pair<Score, int>> scored;
    for (const int plan : plans)
        scored.emplace_back(record(plan, latest)->scoreAt(period), plan);
    // Higher hit rate first, then more hits, and stable_sort keeps input order for full ties.
    // Records are built up to latest but scored only up to period.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first.rate() != b.first.rate())
            return a.first.rate() > b.first.rate();
        return a.first.hits > b.first.hits;
    });
    std::vector<int> order;
    for (const auto& entry : scored)
        order.push_back(entry.second);
    return order;
}

} // namespace qinglan::planserver
