#include "Backtest.h"

#include "MakerAdapters.h"
#include "makers/MakerModel.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"
#include "model/BetText.h"
#include "model/Classification.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <tuple>

namespace qinglan::backtest {

using namespace makers;
using detail::HistoryBehind;

std::optional<MakerKind> MakerKindFromName(std::string_view name)
{
    if (name == "2x")
        return MakerKind::TwoStar;
    if (name == "3x")
        return MakerKind::ThreeStar;
    if (name == "4x")
        return MakerKind::FourStar;
    if (name == "5x")
        return MakerKind::FiveStar;
    if (name == "zx")
        return MakerKind::GroupSelect;
    return std::nullopt;
}

std::string_view MakerKindName(MakerKind kind)
{
    switch (kind) {
    case MakerKind::TwoStar:
        return "2x";
    case MakerKind::ThreeStar:
        return "3x";
    case MakerKind::FourStar:
        return "4x";
    case MakerKind::FiveStar:
        return "5x";
    case MakerKind::GroupSelect:
        return "zx";
    }
    return {};
}

int PositionCount(MakerKind kind)
{
    switch (kind) {
    case MakerKind::TwoStar:
        return 2;
    case MakerKind::FourStar:
        return 4;
    case MakerKind::FiveStar:
        return 5;
    case MakerKind::ThreeStar:
    case MakerKind::GroupSelect:
        return 3;
    }
    return 3;
}

BacktestRequest DefaultRequest(MakerKind kind)
{
    BacktestRequest request;
    request.kind = kind;
    const char* positions = "345";
    switch (kind) {
    case MakerKind::TwoStar:
        positions = "45";
        request.prize = 100;
        break;
    case MakerKind::ThreeStar:
        request.prize = 1000;
        break;
    case MakerKind::FourStar:
        positions = "2345";
        request.prize = 10000;
        break;
    case MakerKind::FiveStar:
        positions = "12345";
        request.prize = 100000;
        break;
    case MakerKind::GroupSelect:
        request.prize = 320;
        request.groupSixPrize = 160;
        break;
    }
    request.positions = PositionSet::parse(positions).value();
    return request;
}

namespace {

// A number as a message quotes it: "1000000", "0.5", "1e+300", "nan".
std::string Quoted(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool Within(double value, double least, double most)
{
    return value >= least && value <= most; // false for nan
}

} // namespace

std::optional<Error> CheckRequest(const BacktestRequest& request)
{
    if (request.positions.size() != PositionCount(request.kind))
        return Error{"positions: " + std::string(MakerKindName(request.kind)) + " reads " +
                     std::to_string(PositionCount(request.kind)) + " positions, got \"" + request.positions.text() +
                     "\""};
    if (request.periods < 1 || request.periods > kMostPeriods)
        return Error{"periods: from 1 to " + std::to_string(kMostPeriods) + ", got " + std::to_string(request.periods)};
    if (!Within(request.cost, 0, kMostCost))
        return Error{"cost: from 0 to " + Quoted(kMostCost) + ", got " + Quoted(request.cost)};
    if (request.multiple < 1 || request.multiple > kMostMultiple)
        return Error{"multiple: from 1 to " + std::to_string(kMostMultiple) + ", got " +
                     std::to_string(request.multiple)};
    for (const double prize : {request.prize, request.groupSixPrize}) {
        if (!Within(prize, 0, kMostPrize))
            return Error{"prize: from 0 to " + Quoted(kMostPrize) + ", got " + Quoted(prize)};
    }
    return std::nullopt;
}

namespace {

// What a tested period's draw is at the chosen positions.
struct Winner
{
    bool possible = false; // false for a group-select 豹子, which no bet holds
    std::string text;      // as a bet writes it (group select: digits ascending)
    int number = 0;
    bool groupSix = false; // group select: three different digits
};

Winner WinnerOf(MakerKind kind, const std::string& draw, const PositionSet& positions)
{
    Winner winner;
    const auto sub = SubNumber(draw, positions);
    if (!sub.ok() || sub->empty())
        return winner;
    winner.text = *sub;
    if (kind == MakerKind::GroupSelect) {
        std::sort(winner.text.begin(), winner.text.end());
        const int distinct = DigitCount(DigitMaskOf(winner.text));
        if (distinct == 1)
            return winner;
        winner.groupSix = distinct == 3;
    }
    winner.possible = true;
    winner.number = std::stoi(winner.text);
    return winner;
}

bool Cancelled(const BacktestControl& control)
{
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

Error CancelledError()
{
    return Error{std::string(kMessageBacktestCancelled)};
}

// The numbers of a result list of the width; entries of another shape are passed over.
std::vector<char> Survivors(std::string_view result, int width)
{
    std::vector<char> kept(static_cast<std::size_t>(CandidateCount(width)), 0);
    for (const auto entry : Split(TrimBlanks(result), " ")) {
        if (entry.size() != static_cast<std::size_t>(width) || !IsDigitText(entry))
            continue;
        int value = 0;
        for (const char c : entry)
            value = value * 10 + (c - '0');
        kept[static_cast<std::size_t>(value)] = 1;
    }
    return kept;
}

bool HoldsEntry(std::string_view result, std::string_view entry)
{
    for (const auto item : Split(TrimBlanks(result), " ")) {
        if (item == entry)
            return true;
    }
    return false;
}

// Turns the tested periods into the report.
class ReportBuilder
{
public:
    ReportBuilder(const BacktestRequest& request, std::vector<std::string> filters)
        : m_request(request), m_names(std::move(filters)), m_winnerKills(m_names.size(), 0),
          m_killed(m_names.size(), 0)
    {
    }

    const std::vector<std::string>& names() const { return m_names; }

    void skipped(const HistoryDraw& draw)
    {
        m_report.periods.push_back(Start(draw, PeriodOutcome::Skipped));
    }

    void stopped(const HistoryDraw& draw, std::string message)
    {
        BacktestPeriod period = Start(draw, PeriodOutcome::Stopped);
        period.message = std::move(message);
        m_report.periods.push_back(std::move(period));
    }

    // killers: a bit per filter in the order of names(); killed: each filter's first kills.
    void tested(const HistoryDraw& draw, const Winner& winner, long long bets, bool hit, std::uint32_t killers,
                const std::vector<long long>& killed)
    {
        BacktestPeriod period = Start(draw, hit ? PeriodOutcome::Hit : PeriodOutcome::Miss);
        period.bets = bets;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (killers >> i & 1U) {
                period.killers.push_back(m_names[i]);
                ++m_winnerKills[i];
            }
            m_killed[i] += killed[i];
        }
        if (hit) {
            const bool groupSix = m_request.kind == MakerKind::GroupSelect && winner.groupSix;
            period.winnings = (groupSix ? m_request.groupSixPrize : m_request.prize) * m_request.multiple;
        }
        period.cost = static_cast<double>(bets) * m_request.cost * m_request.multiple;
        m_report.periods.push_back(std::move(period));
    }

    BacktestReport finish()
    {
        auto& s = m_report.summary;
        s.requested = m_request.periods;
        double profit = 0, peak = 0;
        long long bets = 0;
        int hitRun = 0, missRun = 0;
        for (auto& period : m_report.periods) {
            switch (period.outcome) {
            case PeriodOutcome::Skipped:
                ++s.skipped;
                break;
            case PeriodOutcome::Stopped:
                ++s.stopped;
                break;
            case PeriodOutcome::Hit:
            case PeriodOutcome::Miss: {
                const bool hit = period.outcome == PeriodOutcome::Hit;
                ++s.tested;
                s.hits += hit ? 1 : 0;
                hitRun = hit ? hitRun + 1 : 0;
                missRun = hit ? 0 : missRun + 1;
                s.longestHitRun = std::max(s.longestHitRun, hitRun);
                s.longestMissRun = std::max(s.longestMissRun, missRun);
                bets += period.bets;
                s.totalCost += period.cost;
                s.totalReturn += period.winnings;
                profit += period.winnings - period.cost;
                peak = std::max(peak, profit);
                s.largestDrawdown = std::max(s.largestDrawdown, peak - profit);
                break;
            }
            }
            period.profit = profit;
        }
        s.profit = profit;
        if (s.tested > 0) {
            s.hitRate = static_cast<double>(s.hits) / s.tested;
            s.meanBets = static_cast<double>(bets) / s.tested;
        }
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            FilterTally tally{m_names[i], m_winnerKills[i]};
            if (s.tested > 0) {
                tally.share = static_cast<double>(tally.winnerKills) / s.tested;
                tally.meanKilled = static_cast<double>(m_killed[i]) / s.tested;
            }
            m_report.filters.push_back(std::move(tally));
        }
        std::stable_sort(m_report.filters.begin(), m_report.filters.end(),
                         [](const FilterTally& a, const FilterTally& b) { return a.winnerKills > b.winnerKills; });
        return std::move(m_report);
    }

private:
    static BacktestPeriod Start(const HistoryDraw& draw, PeriodOutcome outcome)
    {
        BacktestPeriod period;
        period.period = draw.period;
        period.draw = draw.number;
        period.outcome = outcome;
        return period;
    }

    const BacktestRequest& m_request;
    std::vector<std::string> m_names;
    std::vector<int> m_winnerKills;
    std::vector<long long> m_killed;
    BacktestReport m_report;
};

class Progress
{
public:
    Progress(const BacktestControl& control, int total) : m_control(control), m_total(total) {}
    void done(int count)
    {
        if (!m_control.progress)
            return;
        const int percent = m_total == 0 ? 100 : static_cast<int>(static_cast<long long>(count) * 100 / m_total);
        if (percent != m_percent || count == m_total) {
            m_percent = percent;
            m_control.progress(count, m_total);
        }
    }

private:
    const BacktestControl& m_control;
    int m_total;
    int m_percent = -1;
};

// What runs a maker: the five-star table (and a one-row copy for quick checks) and the cancel flag.
struct MakerContext
{
    const FiveStarTable* table = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::vector<std::int32_t> rowOf;
};

Result<MakerOutcome> Make(const TwoStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeTwoStar(s);
}
Result<MakerOutcome> Make(const ThreeStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeThreeStar(s);
}
Result<MakerOutcome> Make(const FourStarSettings& s, const MakerContext&, const FiveStarTable*)
{
    return MakeFourStar(s);
}
Result<MakerOutcome> Make(const FiveStarSettings& s, const MakerContext& context, const FiveStarTable* table)
{
    return MakeFiveStar(s, table, context.cancel);
}
Result<MakerOutcome> Make(const GroupSelectSettings& s, const MakerContext&, const FiveStarTable*)
{
    auto run = MakeGroupSelect(s);
    if (run.notice)
        return Error{run.notice->text};
    return std::move(*run.outcome);
}

template <class S> constexpr int WidthOf()
{
    if constexpr (std::is_same_v<S, TwoStarSettings>)
        return 2;
    else if constexpr (std::is_same_v<S, FourStarSettings>)
        return 4;
    else if constexpr (std::is_same_v<S, FiveStarSettings>)
        return 5;
    else
        return 3;
}

template <class S> constexpr bool kHasRefill = !std::is_same_v<S, GroupSelectSettings>;

template <class S> bool IsTyped(const S& s)
{
    if constexpr (std::is_same_v<S, GroupSelectSettings>)
        return false;
    else
        return s.typed.has_value();
}

template <class S> void Refill(S& s, const HistoryBehind& behind, const MakerContext& context)
{
    if constexpr (std::is_same_v<S, FiveStarSettings>)
        detail::ApplyRefill(s, behind, context.table, context.rowOf);
    else if constexpr (kHasRefill<S>)
        detail::ApplyRefill(s, behind);
}

template <class S> S OnlyFilter(const S& s, std::string_view name)
{
    S only = s;
    detail::ClearFilters(only);
    detail::CopyFilter(only, s, name);
    return only;
}

// The five-star table holding the one row of a number, for a quick run of the database filters.
FiveStarTable OneRowTable(const FiveStarTable& table, std::int32_t row)
{
    FiveStarTable one;
    one.rows.push_back(table.rows[static_cast<std::size_t>(row)]);
    one.pairSumLists = table.pairSumLists;
    one.pairDiffLists = table.pairDiffLists;
    return one;
}

// Whether the filter alone kills the winning number, asked of the maker with the winner as base.
template <class S>
bool KillsAlone(const S& s, std::string_view name, const Winner& winner, const MakerContext& context)
{
    if (!winner.possible)
        return false;
    S only = OnlyFilter(s, name);
    std::optional<FiveStarTable> one;
    if constexpr (std::is_same_v<S, GroupSelectSettings>) {
        detail::OpenBase(only);
    } else if constexpr (std::is_same_v<S, FiveStarSettings>) {
        if (only.typed) {
            only.typed = winner.text;
        } else {
            const auto row = context.rowOf.empty() ? -1 : context.rowOf[static_cast<std::size_t>(winner.number)];
            if (row < 0)
                return false;
            detail::OpenBase(only);
            one = OneRowTable(*context.table, row);
        }
    } else {
        only.typed = winner.text;
    }
    const auto outcome = Make(only, context, one ? &*one : nullptr);
    return outcome.ok() && !HoldsEntry(outcome->result, winner.text);
}

// The tested periods, oldest first, into the report: a period without a numeric draw is skipped,
// every other one goes to test(builder, draw, behind), which reports it to the builder or, false,
// finds the run cancelled. The cancel flag is read before each period.
template <class Test>
Result<BacktestReport> EachPeriod(const BacktestRequest& request, const std::vector<HistoryDraw>& history,
                                  const std::vector<std::string>& numbers, std::vector<std::string> names,
                                  const BacktestControl& control, Test test)
{
    ReportBuilder builder(request, std::move(names));
    const int count = std::min<int>(request.periods, static_cast<int>(history.size()));
    Progress progress(control, count);
    for (int k = count - 1; k >= 0; --k) {
        if (Cancelled(control))
            return CancelledError();
        const auto& draw = history[static_cast<std::size_t>(k)];
        if (!IsDrawNumber(draw.number))
            builder.skipped(draw);
        else if (!test(builder, draw, HistoryBehind{&numbers, static_cast<std::size_t>(k) + 1}))
            return CancelledError();
        progress.done(count - k);
    }
    return builder.finish();
}

// Every period runs the maker on its refilled settings; the yardstick, and the way for typed bases.
template <class S>
Result<BacktestReport> RunPerPeriod(const BacktestRequest& request, const S& settings,
                                    const std::vector<HistoryDraw>& history, const std::vector<std::string>& numbers,
                                    const MakerContext& context, std::vector<std::string> names,
                                    const BacktestControl& control)
{
    std::vector<long long> killed(names.size(), 0);
    const auto test = [&](ReportBuilder& builder, const HistoryDraw& draw, const HistoryBehind& behind) {
        S s = settings;
        if (request.refill)
            Refill(s, behind, context);
        const auto outcome = Make(s, context, context.table);
        if (!outcome.ok()) {
            if (Cancelled(control))
                return false;
            builder.stopped(draw, outcome.error().message);
            return true;
        }
        const Winner winner = WinnerOf(request.kind, draw.number, request.positions);
        const bool hit = winner.possible && HoldsEntry(outcome->result, winner.text);
        std::uint32_t killers = 0;
        std::fill(killed.begin(), killed.end(), 0);
        for (const auto& kill : outcome->kills) {
            const auto at = std::find(builder.names().begin(), builder.names().end(), kill.name);
            if (at == builder.names().end())
                continue;
            const auto slot = static_cast<std::size_t>(at - builder.names().begin());
            killed[slot] = kill.killed;
            if (KillsAlone(s, kill.name, winner, context))
                killers |= 1U << slot;
        }
        builder.tested(draw, winner, BetCount(outcome->result), hit, killers, killed);
        return true;
    };
    return EachPeriod(request, history, numbers, std::move(names), control, test);
}

// A filter that reads an extracted box. Its box, filled from the draws behind a period, kills the
// numbers of every key some draw of that window holds (a number's text, its 012 pattern, its pair
// list); the keys each draw of the history holds are found once.
struct WindowFilter
{
    std::uint32_t bit = 0;
    int periods = 0;
    std::vector<int> keys;                   // of every draw, in the history's order
    std::vector<std::uint32_t> firstKey;     // per draw: where its keys start; one more at the end
    std::vector<std::vector<int>> numbersOf; // per key: the numbers it kills; none when the key is the number
    std::vector<int> counts;                 // per key: draws of the window holding it
};

// The keys of each draw, found by the function given: draw index → keys appended to the list.
template <class KeysOf>
WindowFilter MakeWindowFilter(std::uint32_t bit, int periods, std::size_t draws, std::size_t keyCount,
                              KeysOf keysOf)
{
    WindowFilter filter;
    filter.bit = bit;
    filter.periods = std::max(periods, 0);
    filter.firstKey.reserve(draws + 1);
    for (std::size_t i = 0; i < draws; ++i) {
        filter.firstKey.push_back(static_cast<std::uint32_t>(filter.keys.size()));
        keysOf(i, filter.keys);
    }
    filter.firstKey.push_back(static_cast<std::uint32_t>(filter.keys.size()));
    filter.counts.assign(keyCount, 0);
    return filter;
}

// What the extracted filters kill as the tested period moves, kept up to date one draw at a time:
// the window behind a period differs from the one behind the period before it by a draw at each
// end, so a period costs the numbers whose keys came or went, not the length of the extraction.
// It keeps the period's tally too: the bets left and, per filter, the base's numbers it killed
// first (the lowest bit of a number's mask, as the bits follow the maker's test order).
class SlidingFilters
{
public:
    SlidingFilters(const std::vector<std::uint32_t>& staticMask, const std::vector<int>& baseCount,
                   long long bets, std::vector<long long> killed, std::size_t draws, bool killsCountCopies)
        : m_static(staticMask), m_baseCount(baseCount), m_dynamic(staticMask.size(), 0), m_draws(draws),
          m_bets(bets), m_killed(std::move(killed)), m_killsCountCopies(killsCountCopies)
    {
    }

    void add(WindowFilter filter) { m_filters.push_back(std::move(filter)); }
    bool any() const { return !m_filters.empty() || m_repeatBit != 0; }

    // The five-star 直落: the numbers repeating the newest draw behind the period.
    void useRepeat(std::uint32_t bit, int at)
    {
        m_repeatBit = bit;
        m_repeatAt = at;
    }

    // Every window to the draws behind the period: [from, from + periods) of the history.
    void moveTo(std::size_t from, const std::vector<int>& values)
    {
        for (auto& filter : m_filters) {
            const auto periods = static_cast<std::size_t>(filter.periods);
            if (!m_placed) {
                for (std::size_t i = from; i < std::min(m_draws, from + periods); ++i)
                    count(filter, i, +1);
                continue;
            }
            // Oldest period first: the window moves towards the newer draws.
            for (std::size_t f = m_from; f > from; --f) {
                count(filter, f - 1, +1);
                if (f - 1 + periods < m_draws)
                    count(filter, f - 1 + periods, -1);
            }
            for (std::size_t f = m_from; f < from; ++f) {
                if (f + periods < m_draws)
                    count(filter, f + periods, +1);
                count(filter, f, -1);
            }
        }
        m_from = from;
        m_placed = true;
        if (m_repeatBit != 0) {
            int latest = -1;
            for (std::size_t i = from; i < values.size() && latest < 0; ++i)
                latest = values[i];
            if (latest != m_latest) {
                markRepeats(m_latest, false);
                m_latest = latest;
                markRepeats(m_latest, true);
            }
        }
    }

    std::uint32_t mask(int number) const { return m_dynamic[static_cast<std::size_t>(number)]; }
    long long bets() const { return m_bets; }
    const std::vector<long long>& killed() const { return m_killed; }

private:
    void count(WindowFilter& filter, std::size_t draw, int delta)
    {
        for (auto k = filter.firstKey[draw]; k < filter.firstKey[draw + 1]; ++k) {
            const int key = filter.keys[k];
            int& held = filter.counts[static_cast<std::size_t>(key)];
            held += delta;
            if ((delta > 0 && held != 1) || (delta < 0 && held != 0))
                continue;
            if (filter.numbersOf.empty()) {
                change(key, filter.bit, delta > 0);
            } else {
                for (const int n : filter.numbersOf[static_cast<std::size_t>(key)])
                    change(n, filter.bit, delta > 0);
            }
        }
    }

    void change(int number, std::uint32_t bit, bool on)
    {
        const auto n = static_cast<std::size_t>(number);
        const std::uint32_t before = m_static[n] | m_dynamic[n];
        if (on)
            m_dynamic[n] |= bit;
        else
            m_dynamic[n] &= ~bit;
        const std::uint32_t after = m_static[n] | m_dynamic[n];
        const int times = m_baseCount[n];
        if (times == 0 || before == after ||
            (before != 0 && after != 0 && std::countr_zero(before) == std::countr_zero(after)))
            return;
        // Bets count every copy of a number typed more than once; kills as the maker counts them.
        const int kills = m_killsCountCopies ? times : 1;
        if (before == 0)
            m_bets -= times;
        else
            m_killed[static_cast<std::size_t>(std::countr_zero(before))] -= kills;
        if (after == 0)
            m_bets += times;
        else
            m_killed[static_cast<std::size_t>(std::countr_zero(after))] += kills;
    }

    // Every number that repeats the draw's digit in at least `at` of the same positions: for each
    // choice of exactly `at` positions, every number holding the draw's digits there.
    void markRepeats(int draw, bool on)
    {
        if (draw < 0 || m_repeatAt < 1 || m_repeatAt > 4)
            return;
        if (m_repeatSeen.empty())
            m_repeatSeen.assign(m_dynamic.size(), 0);
        std::vector<int> marked;
        std::array<int, 5> digit{};
        for (int i = 0, rest = draw; i < 5; ++i, rest /= 10)
            digit[static_cast<std::size_t>(4 - i)] = rest % 10;
        for (unsigned chosen = 0; chosen < 32; ++chosen) {
            if (std::popcount(chosen) != m_repeatAt)
                continue;
            int fixed = 0;
            std::vector<int> free;
            for (int i = 0; i < 5; ++i) {
                const int weight = Power(10, 4 - i);
                if (chosen >> i & 1U)
                    fixed += digit[static_cast<std::size_t>(i)] * weight;
                else
                    free.push_back(weight);
            }
            const int variants = Power(10, static_cast<int>(free.size()));
            for (int v = 0; v < variants; ++v) {
                int n = fixed;
                for (int rest = v, j = 0; j < static_cast<int>(free.size()); ++j, rest /= 10)
                    n += rest % 10 * free[static_cast<std::size_t>(j)];
                if (!m_repeatSeen[static_cast<std::size_t>(n)]) {
                    m_repeatSeen[static_cast<std::size_t>(n)] = 1;
                    marked.push_back(n);
                }
            }
        }
        for (const int n : marked) {
            m_repeatSeen[static_cast<std::size_t>(n)] = 0;
            change(n, m_repeatBit, on);
        }
    }

    static int Power(int base, int exponent)
    {
        int value = 1;
        while (exponent-- > 0)
            value *= base;
        return value;
    }

    const std::vector<std::uint32_t>& m_static;
    const std::vector<int>& m_baseCount;
    std::vector<std::uint32_t> m_dynamic;
    std::size_t m_draws;
    long long m_bets;
    std::vector<long long> m_killed;
    bool m_killsCountCopies = true;
    std::vector<WindowFilter> m_filters;
    std::size_t m_from = 0;
    bool m_placed = false;
    std::uint32_t m_repeatBit = 0;
    int m_repeatAt = 0;
    int m_latest = -1;
    std::vector<char> m_repeatSeen;
};

// The bit of a filter among the names when the settings refill it; 0 otherwise.
std::uint32_t RefilledBit(const std::vector<std::string>& refilled, const std::vector<std::string>& names,
                          std::string_view name)
{
    if (std::find(refilled.begin(), refilled.end(), name) == refilled.end())
        return 0U;
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? 0U : 1U << (at - names.begin());
}

// The values of every window of `width` digits in the text, as the recent-number test reads its box.
void WindowsOf(std::string_view text, int width, std::vector<int>& out)
{
    int run = 0;
    int value = 0;
    const int modulus = CandidateCount(width);
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value * 10 + (c - '0')) % modulus;
            if (++run >= width)
                out.push_back(value);
        } else {
            run = 0;
            value = 0;
        }
    }
}

// The two-, three- and four-star filters that read an extracted box: 近期开出号 (every maker) and
// 012路 (four-star). A draw's keys are what its own extraction would put in the box, read the way
// the test reads the box; so the window's keys are those of the box filled from the whole window.
template <class S>
void AddSmallFilters(SlidingFilters& sliding, const S& settings, const std::vector<std::string>& refilled,
                     const std::vector<std::string>& names, const std::vector<std::string>& numbers,
                     int width)
{
    const std::uint32_t recentBit = RefilledBit(refilled, names, "近期开出号");
    std::uint32_t roadBit = 0;
    if constexpr (std::is_same_v<S, FourStarSettings>)
        roadBit = RefilledBit(refilled, names, "012路");
    if (recentBit == 0 && roadBit == 0)
        return;
    // Each draw's own boxes, filled by the extraction alone (the rest of the settings, a typed base
    // among them, is no concern of it).
    S extraction;
    extraction.refill = settings.refill;
    std::vector<std::string> recent(numbers.size()), roads(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        S one = extraction;
        const std::vector<std::string> draw{numbers[i]};
        detail::ApplyRefill(one, HistoryBehind{&draw, 0});
        recent[i] = one.recent;
        if constexpr (std::is_same_v<S, FourStarSettings>)
            roads[i] = one.roadText;
    }
    const std::size_t space = static_cast<std::size_t>(CandidateCount(width));
    if (recentBit != 0) {
        sliding.add(MakeWindowFilter(
            recentBit, settings.refill.at("recent").periods, numbers.size(), space,
            [&recent, width](std::size_t i, std::vector<int>& keys) { WindowsOf(recent[i], width, keys); }));
    }
    if (roadBit != 0) {
        auto filter = MakeWindowFilter(
            roadBit, settings.refill.at("roadText").periods, numbers.size(), space,
            [&roads, width](std::size_t i, std::vector<int>& keys) { WindowsOf(roads[i], width, keys); });
        filter.numbersOf.resize(space);
        for (std::size_t n = 0; n < space; ++n)
            filter
                .numbersOf[static_cast<std::size_t>(
                    std::stoi(Mod3Pattern(CandidateText(static_cast<int>(n), width))))]
                .push_back(static_cast<int>(n));
        sliding.add(std::move(filter));
    }
}

// The five-star filters that read the history: the extracted pattern boxes (a draw's key is its
// pattern), recent numbers (the draw itself), the pair lists (the list of the draw's row) and the
// repeat of the latest draw.
void AddFiveStarFilters(SlidingFilters& sliding, const FiveStarSettings& settings,
                        const std::vector<std::string>& refilled, const std::vector<std::string>& names,
                        const MakerContext& context, const std::vector<int>& values)
{
    const int count = CandidateCount(5);
    const std::array<std::tuple<PatternKind, const char*, const char*>, 4> kinds = {{
        {PatternKind::Size, "大小", "size"},
        {PatternKind::Parity, "奇偶", "parity"},
        {PatternKind::Edge, "边中", "edge"},
        {PatternKind::Road, "012路", "roadText"},
    }};
    for (const auto& [kind, name, box] : kinds) {
        const std::uint32_t bit = RefilledBit(refilled, names, name);
        if (bit == 0)
            continue;
        // The class of each digit, read off the patterns of one digit.
        const auto single = PatternsOf(kind, 1);
        std::array<int, 10> classOf{};
        for (int d = 0; d <= 9; ++d) {
            const std::string digit(1, static_cast<char>('0' + d));
            std::string text;
            switch (kind) {
            case PatternKind::Road:
                text = Mod3Pattern(digit);
                break;
            case PatternKind::Size:
                text = BigSmallPattern(digit);
                break;
            case PatternKind::Edge:
                text = EdgeMiddlePattern(digit);
                break;
            case PatternKind::Parity:
                text = OddEvenPattern(digit).value();
                break;
            }
            classOf[static_cast<std::size_t>(d)] =
                static_cast<int>(std::find(single.begin(), single.end(), text) - single.begin());
        }
        const int radix = static_cast<int>(single.size());
        const auto codeOf = [&classOf, radix](int n) {
            int code = 0;
            for (int rest = n, i = 0, weight = 1; i < 5; ++i, rest /= 10, weight *= radix)
                code += classOf[static_cast<std::size_t>(rest % 10)] * weight;
            return code;
        };
        std::size_t codes = 1;
        for (int i = 0; i < 5; ++i)
            codes *= static_cast<std::size_t>(radix);
        auto filter = MakeWindowFilter(bit, settings.refill.at(box).periods, values.size(), codes,
                                       [&values, &codeOf](std::size_t i, std::vector<int>& keys) {
                                           if (values[i] >= 0)
                                               keys.push_back(codeOf(values[i]));
                                       });
        filter.numbersOf.resize(codes);
        for (int n = 0; n < count; ++n)
            filter.numbersOf[static_cast<std::size_t>(codeOf(n))].push_back(n);
        sliding.add(std::move(filter));
    }
    if (const std::uint32_t bit = RefilledBit(refilled, names, "近期开出号")) {
        sliding.add(MakeWindowFilter(bit, settings.refill.at("recent").periods, values.size(),
                                     static_cast<std::size_t>(count),
                                     [&values](std::size_t i, std::vector<int>& keys) {
                                         if (values[i] >= 0)
                                             keys.push_back(values[i]);
                                     }));
    }
    const FiveStarTable* table = context.table;
    const auto listFilter = [&](const char* name, const char* box, bool sums) {
        const std::uint32_t bit = table != nullptr ? RefilledBit(refilled, names, name) : 0U;
        if (bit == 0)
            return;
        const std::size_t lists = (sums ? table->pairSumLists : table->pairDiffLists).size();
        std::vector<int> listOf(static_cast<std::size_t>(count), -1);
        std::vector<std::vector<int>> numbersOf(lists);
        for (const auto& row : table->rows) {
            const int index = sums ? row.pairSums : row.pairDiffs;
            numbersOf[static_cast<std::size_t>(index)].push_back(row.number);
            listOf[static_cast<std::size_t>(row.number)] = index;
        }
        auto filter =
            MakeWindowFilter(bit, settings.refill.at(box).periods, values.size(), lists,
                             [&values, &listOf](std::size_t i, std::vector<int>& keys) {
                                 if (values[i] >= 0 && listOf[static_cast<std::size_t>(values[i])] >= 0)
                                     keys.push_back(listOf[static_cast<std::size_t>(values[i])]);
                             });
        filter.numbersOf = std::move(numbersOf);
        sliding.add(std::move(filter));
    };
    listFilter("二码和", "pairSums", true);
    listFilter("二码差", "pairDiffs", false);
    if (const std::uint32_t bit = RefilledBit(refilled, names, "重号");
        bit != 0 && settings.repeat >= 1 && settings.repeat <= 4)
        sliding.useRepeat(bit, settings.repeat);
}

// The work that does not depend on the history, done once with the maker itself: the candidates
// of the base, and for every filter that reads no extracted box which numbers it alone kills. Per
// period only the extracted filters are worked out; each candidate's first killer is the lowest bit
// of its mask, since the bits follow the maker's test order. No test that reads an extracted box can
// stop generation, so the maker's own checks, passed once, pass for every period.
template <class S>
Result<BacktestReport> RunShared(const BacktestRequest& request, const S& settings,
                                 const std::vector<HistoryDraw>& history, const std::vector<std::string>& numbers,
                                 const MakerContext& context, std::vector<std::string> names,
                                 const BacktestControl& control)
{
    constexpr int width = WidthOf<S>();
    const std::size_t space = static_cast<std::size_t>(CandidateCount(width));
    std::vector<std::string> dynamicNames;
    if constexpr (kHasRefill<S>) {
        if (request.refill)
            dynamicNames = detail::RefilledFilters(settings);
    }
    const auto isDynamic = [&dynamicNames](const std::string& name) {
        return std::find(dynamicNames.begin(), dynamicNames.end(), name) != dynamicNames.end();
    };

    // The candidates of the base, in the maker's order.
    S base = settings;
    detail::ClearFilters(base);
    const auto baseRun = Make(base, context, context.table);
    if (!baseRun.ok())
        return Cancelled(control) ? CancelledError() : baseRun.error();
    std::vector<int> candidates;
    std::vector<char> inBase(space, 0);
    std::vector<int> baseCount(space, 0); // a typed base may hold a number more than once
    for (const auto entry : Split(TrimBlanks(baseRun->result), " ")) {
        if (entry.empty())
            continue;
        candidates.push_back(std::stoi(std::string(entry)));
        inBase[static_cast<std::size_t>(candidates.back())] = 1;
        ++baseCount[static_cast<std::size_t>(candidates.back())];
    }

    // Each filter alone over every number, so that the winner is judged also outside the base.
    S open = base;
    detail::OpenBase(open);
    if constexpr (std::is_same_v<S, FiveStarSettings>) {
        // A typed base is judged by the maker's own tests of typed bets, not by data.db: so is
        // every number.
        if (settings.typed)
            open.typed = Complement("", width);
    }
    const auto openRun = Make(open, context, context.table);
    if (!openRun.ok())
        return Cancelled(control) ? CancelledError() : openRun.error();
    const auto present = Survivors(openRun->result, width);
    std::vector<std::uint32_t> staticMask(space, 0);
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        if (Cancelled(control))
            return CancelledError();
        if (isDynamic(names[slot]))
            continue;
        S only = open;
        detail::CopyFilter(only, settings, names[slot]);
        const auto run = Make(only, context, context.table);
        if (!run.ok())
            return Cancelled(control) ? CancelledError() : run.error();
        const auto kept = Survivors(run->result, width);
        for (std::size_t n = 0; n < space; ++n) {
            if (present[n] && !kept[n])
                staticMask[n] |= 1U << slot;
        }
    }

    // What the filters that read no extracted box leave, the same for every period.
    long long staticBets = 0;
    std::vector<long long> staticKilled(names.size(), 0);
    // A bet typed twice is left twice; its kills are counted as the maker counts them: the
    // four- and five-star makers count every bet they drop, the others each number they kill.
    constexpr bool killsCountCopies = std::is_same_v<S, FourStarSettings> || std::is_same_v<S, FiveStarSettings>;
    for (std::size_t n = 0; n < space; ++n) {
        if (baseCount[n] == 0)
            continue;
        const std::uint32_t m = staticMask[n];
        if (m == 0)
            staticBets += baseCount[n];
        else
            staticKilled[static_cast<std::size_t>(std::countr_zero(m))] += killsCountCopies ? baseCount[n] : 1;
    }

    std::vector<int> values;
    values.reserve(numbers.size());
    for (const auto& number : numbers)
        values.push_back(IsDrawNumber(number) ? std::stoi(number) : -1);
    SlidingFilters sliding(staticMask, baseCount, staticBets, staticKilled, numbers.size(), killsCountCopies);
    if constexpr (std::is_same_v<S, FiveStarSettings>)
        AddFiveStarFilters(sliding, settings, dynamicNames, names, context, values);
    else if constexpr (kHasRefill<S>)
        AddSmallFilters(sliding, settings, dynamicNames, names, numbers, width);
    if (Cancelled(control))
        return CancelledError();

    const auto test = [&](ReportBuilder& builder, const HistoryDraw& draw, const HistoryBehind& behind) {
        sliding.moveTo(behind.from, values);
        const Winner winner = WinnerOf(request.kind, draw.number, request.positions);
        std::uint32_t winnerMask = 0;
        if (winner.possible)
            winnerMask = staticMask[static_cast<std::size_t>(winner.number)] | sliding.mask(winner.number);
        const bool hit = winner.possible && inBase[static_cast<std::size_t>(winner.number)] && winnerMask == 0;
        builder.tested(draw, winner, sliding.bets(), hit, winnerMask, sliding.killed());
        return true;
    };
    return EachPeriod(request, history, numbers, std::move(names), control, test);
}

// Whether the shared work gives what the maker gives per period: always for a base of rows, and for
// a typed base whose every bet is a number of the width (an entry of another shape is read as text
// by the maker and has no place among the numbers). A five-star typed base refilling its pair lists
// needs data.db for them, as the maker does.
template <class S> bool SharedFits(const S& settings, const MakerContext& context)
{
    if (!IsTyped(settings))
        return true;
    if constexpr (std::is_same_v<S, GroupSelectSettings>) {
        return true;
    } else {
        constexpr auto width = static_cast<std::size_t>(WidthOf<S>());
        // Held here: Split's views point into it, and a temporary would be gone before the loop.
        const std::string tidy = TidyTypedBets(*settings.typed);
        for (const auto entry : Split(tidy, " ")) {
            if (entry.size() != width || !IsDigitText(entry))
                return false;
        }
        if constexpr (std::is_same_v<S, FiveStarSettings>) {
            if (context.table == nullptr &&
                (settings.refill.count("pairSums") || settings.refill.count("pairDiffs")))
                return false;
        }
        return true;
    }
}

template <class S> Result<S> Load(std::string_view text)
{
    if constexpr (std::is_same_v<S, TwoStarSettings>)
        return TwoStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, ThreeStarSettings>)
        return ThreeStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, FourStarSettings>)
        return FourStarSettingsFromJson(text);
    else if constexpr (std::is_same_v<S, FiveStarSettings>)
        return FiveStarSettingsFromJson(text);
    else
        return GroupSelectSettingsFromJson(text);
}

template <class S>
Result<BacktestReport> Run(const BacktestRequest& request, const std::vector<HistoryDraw>& history,
                           const FiveStarTable* table, const BacktestControl& control, BacktestMethod method)
{
    auto loaded = Load<S>(request.settingsJson);
    if (!loaded.ok())
        return loaded.error();
    const S settings = std::move(loaded).value();

    MakerContext context;
    context.cancel = control.cancel;
    std::optional<FiveStarTable> oneRow;
    if constexpr (std::is_same_v<S, FiveStarSettings>) {
        if (table != nullptr && !table->rows.empty()) {
            context.table = table;
            context.rowOf = detail::RowsByNumber(*table);
            oneRow = OneRowTable(*table, 0);
        }
    }
    const FiveStarTable* quick = oneRow ? &*oneRow : nullptr;

    // Settings that stop generation test nothing; the maker's own message says why. With 按期提取 on,
    // 直落 reads each period's newest older draw, so a file saved without a latest draw still tests.
    S asChecked = settings;
    if constexpr (std::is_same_v<S, FiveStarSettings>) {
        if (request.refill && asChecked.repeat != 0)
            asChecked.latestDraw = "00000";
    }
    const auto asLoaded = Make(asChecked, context, quick);
    if (!asLoaded.ok())
        return asLoaded.error();
    if (history.empty())
        return Error{std::string(kMessageNoHistoryToTest)};

    // Every test any period may run, in the maker's order: the extracted boxes filled with something.
    S every = settings;
    if constexpr (kHasRefill<S>) {
        if (request.refill)
            detail::FillRefilledBoxes(every);
    }
    const auto everyRun = Make(every, context, quick);
    if (!everyRun.ok())
        return everyRun.error();
    std::vector<std::string> names;
    for (const auto& kill : everyRun->kills)
        names.push_back(kill.name);
    if (names.size() > 32)
        return Error{"too many filters for one back-test"};

    std::vector<std::string> numbers;
    numbers.reserve(history.size());
    for (const auto& draw : history)
        numbers.push_back(draw.number);

    if (method == BacktestMethod::Shared && SharedFits(settings, context))
        return RunShared(request, settings, history, numbers, context, std::move(names), control);
    return RunPerPeriod(request, settings, history, numbers, context, std::move(names), control);
}

} // namespace

int HistoryNeeded(const BacktestRequest& request)
{
    int longest = 0;
    if (request.refill) {
        const auto refillOf = [](const auto& loaded) { return loaded.ok() ? detail::LongestRefill(loaded->refill) : 0; };
        switch (request.kind) {
        case MakerKind::TwoStar:
            longest = refillOf(TwoStarSettingsFromJson(request.settingsJson));
            break;
        case MakerKind::ThreeStar:
            longest = refillOf(ThreeStarSettingsFromJson(request.settingsJson));
            break;
        case MakerKind::FourStar:
            longest = refillOf(FourStarSettingsFromJson(request.settingsJson));
            break;
        case MakerKind::FiveStar: {
            const auto loaded = FiveStarSettingsFromJson(request.settingsJson);
            longest = refillOf(loaded);
            // 直落 looks back past draws without a result.
            if (loaded.ok() && loaded->repeat != 0)
                longest = std::max(longest, 10);
            break;
        }
        case MakerKind::GroupSelect:
            break;
        }
    }
    return std::clamp(request.periods, 1, kMostPeriods) + longest;
}

Result<BacktestReport> RunBacktest(const BacktestRequest& request, const std::vector<HistoryDraw>& newestFirst,
                                   const FiveStarTable* table, const BacktestControl& control, BacktestMethod method)
{
    if (const auto problem = CheckRequest(request))
        return *problem;
    switch (request.kind) {
    case MakerKind::TwoStar:
        return Run<TwoStarSettings>(request, newestFirst, table, control, method);
    case MakerKind::ThreeStar:
        return Run<ThreeStarSettings>(request, newestFirst, table, control, method);
    case MakerKind::FourStar:
        return Run<FourStarSettings>(request, newestFirst, table, control, method);
    case MakerKind::FiveStar:
        return Run<FiveStarSettings>(request, newestFirst, table, control, method);
    case MakerKind::GroupSelect:
        return Run<GroupSelectSettings>(request, newestFirst, table, control, method);
    }
    return Error{"unknown maker"};
}

} // namespace qinglan::backtest
