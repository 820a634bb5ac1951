#pragma once

#include "BetSets.h"
#include "DrawSource.h"
#include "model/DrawNumber.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qinglan::planserver {

// A play: what a group of plans bets on. Its name has the five "_" fields the desktop program
// splits: class, places, kind, period count ("3期"), quantity.
struct Play
{
    std::string playClass; // 二星 … 五星
    std::string places;    // 前二, 后三, 五星 …
    std::string kind;      // a kind of the conversion tables
    int periodCount = 3;   // how many draws one proposal stays in play
    int quantity = 1;
    PositionSet positions;

    std::string name() const;
    std::string periodText() const { return std::to_string(periodCount) + "期"; }
    // The group a plan belongs to in the custom-scheme list.
    std::string category() const { return places + kind; }
};

struct Plan
{
    int id = 0; // its place in the catalogue
    std::string name;
    int play = 0;
    std::uint64_t key = 0; // what makes its proposals its own
};

// One proposal and its fate: it stays in play for up to periodCount draws and ends with the first
// draw it hits (中) or, missing them all, with the last one (挂).
struct Cycle
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t deciding = 0; // the draw that ended it; for the open cycle, the awaited one
    std::string numberText;
    bool hit = false;
};

struct Score
{
    int hits = 0;
    int misses = 0;
    double rate() const { return hits + misses == 0 ? 0.0 : 100.0 * hits / (hits + misses); }
};

struct PlanRecord
{
    std::int64_t latest = 0;     // the newest published draw the record has seen
    std::vector<Cycle> finished; // oldest first
    Cycle open;                  // the proposal waiting for its next draw

    // Over the newest kScoreWindow cycles decided by `period` (inclusive).
    Score scoreAt(std::int64_t period) const;
    static constexpr int kScoreWindow = 30;
};

// How one plan source looks: its own plan names and proposals over the same plays.
struct CatalogueStyle
{
    std::string salt;
    std::vector<std::string> personas; // one plan per persona and play
};

// Every plan of one source: one play for each kind of the conversion and each places group of its
// class, several plans per play so that rankings mean something. A plan's history is rebuilt from
// the draws whenever a new draw is published, starting at the first period of the day before the
// newest draw.
class PlanCatalogue
{
public:
    PlanCatalogue(const DrawSource& draws, BetSets& bets, std::uint64_t seed, CatalogueStyle style);

    const std::vector<Play>& plays() const { return m_plays; }
    const std::vector<Plan>& plans() const { return m_plans; }
    const Play& playOf(const Plan& plan) const { return m_plays[static_cast<std::size_t>(plan.play)]; }

    std::vector<int> plansOfPlay(int play) const;
    std::optional<int> findPlan(std::string_view name) const;
    std::optional<int> findPlay(std::string_view playName) const;
    // Plays of one class and places group (二星 + 后二), in catalogue order.
    std::vector<int> playsOf(std::string_view playClass, std::string_view places) const;

    std::shared_ptr<const PlanRecord> record(int plan, std::int64_t latest);
    // Best first by score at `period`; ties keep catalogue order.
    std::vector<int> ranked(std::vector<int> plans, std::int64_t period, std::int64_t latest);

    // The proposal a plan makes for the cycle that starts at `first`.
    std::string proposal(const Plan& plan, std::int64_t first) const;

    static constexpr int kProposalPool = 6;

private:
    std::shared_ptr<const PlanRecord> compute(const Plan& plan, std::int64_t latest);
    int subNumberValue(const Play& play, std::int64_t index) const;

    const DrawSource& m_draws;
    BetSets& m_bets;
    std::uint64_t m_seed;
    std::vector<Play> m_plays;
    std::vector<Plan> m_plans;
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<const PlanRecord>> m_records;
};

} // namespace qinglan::planserver
