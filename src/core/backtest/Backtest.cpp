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

// The filters that read an extracted box, evaluated per period without running the maker: the boxes
// are filled by the same extraction and read by the same containment as the maker's own tests.
// None of these tests can stop generation, so the maker's checks made once hold for every period.
class SmallDynamic
{
public:
    SmallDynamic(const std::vector<std::string>& refilled, const std::vector<std::string>& names, int width)
        : m_width(width)
    {
        const auto bit = [&names](std::string_view name) -> std::uint32_t {
            const auto at = std::find(names.begin(), names.end(), name);
            return at == names.end() ? 0U : 1U << (at - names.begin());
        };
        for (const auto& name : refilled) {
            if (name == "近期开出号")
                m_recentBit = bit(name);
            else if (name == "012路")
                m_roadBit = bit(name);
        }
        m_masks.assign(static_cast<std::size_t>(CandidateCount(width)), 0);
        if (m_roadBit != 0) {
            m_roadKey.resize(m_masks.size());
            for (std::size_t n = 0; n < m_masks.size(); ++n)
                m_roadKey[n] = std::stoi(Mod3Pattern(CandidateText(static_cast<int>(n), width)));
        }
    }

    bool any() const { return m_recentBit != 0 || m_roadBit != 0; }

    void prepare(const std::string& recent, const std::string& roads)
    {
        std::fill(m_masks.begin(), m_masks.end(), 0);
        if (m_recentBit != 0) {
            const ContainedNumbers contained(TrimBlanks(recent), m_width);
            for (std::size_t n = 0; n < m_masks.size(); ++n)
                m_masks[n] |= contained.contains(static_cast<int>(n)) ? m_recentBit : 0;
        }
        if (m_roadBit != 0) {
            const ContainedNumbers contained(TrimBlanks(roads), m_width);
            for (std::size_t n = 0; n < m_masks.size(); ++n)
                m_masks[n] |= contained.contains(m_roadKey[n]) ? m_roadBit : 0;
        }
    }

    std::uint32_t mask(int number) const { return m_masks[static_cast<std::size_t>(number)]; }

private:
    int m_width;
    std::uint32_t m_recentBit = 0, m_roadBit = 0;
    std::vector<int> m_roadKey;
    std::vector<std::uint32_t> m_masks;
};

// The five-star filters that read the history, per period: the extracted pattern boxes, recent
// numbers, pair lists and the repeat of the latest draw. Each kills few numbers of the 100000 in a
// period, found through lists made once (the numbers of each pattern, of each pair list), so that
// a period touches only the numbers some extracted filter kills.
class FiveStarDynamic
{
public:
    FiveStarDynamic(const FiveStarSettings& settings, const std::vector<std::string>& refilled,
                    const std::vector<std::string>& names, const MakerContext& context,
                    const std::vector<std::string>& numbers)
        : m_settings(settings)
    {
        const auto on = [&refilled, &names](std::string_view name) -> std::uint32_t {
            if (std::find(refilled.begin(), refilled.end(), name) == refilled.end())
                return 0U;
            const auto at = std::find(names.begin(), names.end(), name);
            return at == names.end() ? 0U : 1U << (at - names.begin());
        };
        const int count = CandidateCount(5);
        const std::array<std::tuple<PatternKind, const char*, const char*>, 4> kinds = {{
            {PatternKind::Size, "大小", "size"},
            {PatternKind::Parity, "奇偶", "parity"},
            {PatternKind::Edge, "边中", "edge"},
            {PatternKind::Road, "012路", "roadText"},
        }};
        for (const auto& [kind, name, box] : kinds) {
            const std::uint32_t bit = on(name);
            if (bit == 0)
                continue;
            PatternFilter pattern;
            pattern.kind = kind;
            pattern.bit = bit;
            pattern.periods = settings.refill.at(box).periods;
            pattern.texts = PatternsOf(kind, 5);
            // The class of each digit, read off the patterns of one digit.
            const auto single = PatternsOf(kind, 1);
            std::array<int, 10> classOf{};
            for (int d = 0; d <= 9; ++d) {
                const std::string text = PatternText(kind, std::string(1, static_cast<char>('0' + d)));
                classOf[static_cast<std::size_t>(d)] =
                    static_cast<int>(std::find(single.begin(), single.end(), text) - single.begin());
            }
            pattern.numbers.resize(pattern.texts.size());
            for (int n = 0; n < count; ++n) {
                int code = 0;
                for (int rest = n, i = 0; i < 5; ++i, rest /= 10)
                    code += classOf[static_cast<std::size_t>(rest % 10)] * Power(static_cast<int>(single.size()), i);
                pattern.numbers[static_cast<std::size_t>(code)].push_back(n);
            }
            m_patterns.push_back(std::move(pattern));
        }
        const FiveStarTable* table = context.table;
        const auto listFilter = [&](const char* name, const char* box, bool sums) {
            ListFilter list;
            list.bit = table != nullptr ? on(name) : 0U;
            if (list.bit == 0)
                return list;
            list.periods = settings.refill.at(box).periods;
            list.numbers.resize((sums ? table->pairSumLists : table->pairDiffLists).size());
            list.listOf.assign(static_cast<std::size_t>(count), -1);
            for (const auto& row : table->rows) {
                const int index = sums ? row.pairSums : row.pairDiffs;
                list.numbers[static_cast<std::size_t>(index)].push_back(row.number);
                list.listOf[static_cast<std::size_t>(row.number)] = index;
            }
            list.seen.assign(list.numbers.size(), 0);
            return list;
        };
        m_lists[0] = listFilter("二码和", "pairSums", true);
        m_lists[1] = listFilter("二码差", "pairDiffs", false);
        m_recentBit = on("近期开出号");
        if (m_recentBit != 0)
            m_recentPeriods = settings.refill.at("recent").periods;
        m_repeatBit = on("重号");

        m_values.reserve(numbers.size());
        for (const auto& number : numbers)
            m_values.push_back(IsDrawNumber(number) ? std::stoi(number) : -1);
        m_masks.assign(static_cast<std::size_t>(count), 0);
    }

    void prepare(const HistoryBehind& behind)
    {
        for (auto& pattern : m_patterns) {
            const std::string box = RecentPatterns(pattern.kind, behind.newest(pattern.periods));
            for (std::size_t code = 0; code < pattern.texts.size(); ++code) {
                if (box.find(pattern.texts[code]) == std::string::npos)
                    continue;
                for (const int n : pattern.numbers[code])
                    mark(n, pattern.bit);
            }
        }
        if (m_recentBit != 0)
            forDraws(behind, m_recentPeriods, [this](int n) { mark(n, m_recentBit); });
        for (auto& list : m_lists) {
            if (list.bit == 0)
                continue;
            std::vector<int> indices;
            forDraws(behind, list.periods, [&list, &indices](int n) {
                const int index = list.listOf[static_cast<std::size_t>(n)];
                if (index >= 0 && !list.seen[static_cast<std::size_t>(index)]) {
                    list.seen[static_cast<std::size_t>(index)] = 1;
                    indices.push_back(index);
                }
            });
            for (const int index : indices) {
                list.seen[static_cast<std::size_t>(index)] = 0;
                for (const int n : list.numbers[static_cast<std::size_t>(index)])
                    mark(n, list.bit);
            }
        }
        if (m_repeatBit != 0 && m_settings.repeat >= 1 && m_settings.repeat <= 4) {
            const std::string latest = behind.latestNumeric();
            if (!latest.empty())
                markRepeats(latest, m_settings.repeat);
        }
    }

    // The numbers some extracted filter kills this period, and which filters kill each.
    const std::vector<int>& touched() const { return m_touched; }
    std::uint32_t mask(int number) const { return m_masks[static_cast<std::size_t>(number)]; }

    void clear()
    {
        for (const int n : m_touched)
            m_masks[static_cast<std::size_t>(n)] = 0;
        m_touched.clear();
    }

private:
    struct PatternFilter
    {
        PatternKind kind = PatternKind::Size;
        std::uint32_t bit = 0;
        int periods = 0;
        std::vector<std::string> texts;
        std::vector<std::vector<int>> numbers; // by pattern code
    };
    struct ListFilter
    {
        std::uint32_t bit = 0;
        int periods = 0;
        std::vector<std::vector<int>> numbers; // by list index
        std::vector<int> listOf;               // by number
        std::vector<char> seen;
    };

    static int Power(int base, int exponent)
    {
        int value = 1;
        while (exponent-- > 0)
            value *= base;
        return value;
    }

    static std::string PatternText(PatternKind kind, std::string_view digits)
    {
        switch (kind) {
        case PatternKind::Road:
            return Mod3Pattern(digits);
        case PatternKind::Size:
            return BigSmallPattern(digits);
        case PatternKind::Edge:
            return EdgeMiddlePattern(digits);
        case PatternKind::Parity:
            return OddEvenPattern(digits).value();
        }
        return {};
    }

    void mark(int n, std::uint32_t bit)
    {
        auto& m = m_masks[static_cast<std::size_t>(n)];
        if (m == 0)
            m_touched.push_back(n);
        m |= bit;
    }

    template <class Visit> void forDraws(const HistoryBehind& behind, int periods, Visit visit) const
    {
        const std::size_t end = std::min(m_values.size(), behind.from + static_cast<std::size_t>(std::max(periods, 0)));
        for (std::size_t i = behind.from; i < end; ++i) {
            if (m_values[i] >= 0)
                visit(m_values[i]);
        }
    }

    // Every number that repeats the latest draw's digit in at least `at` of the same positions:
    // for each choice of exactly `at` positions, every number holding the draw's digits there.
    void markRepeats(const std::string& latest, int at)
    {
        for (unsigned chosen = 0; chosen < 32; ++chosen) {
            if (std::popcount(chosen) != at)
                continue;
            int fixed = 0;
            std::array<int, 5> weight{};
            std::vector<int> free;
            for (int i = 0; i < 5; ++i) {
                weight[static_cast<std::size_t>(i)] = Power(10, 4 - i);
                if (chosen >> i & 1U)
                    fixed += (latest[static_cast<std::size_t>(i)] - '0') * weight[static_cast<std::size_t>(i)];
                else
                    free.push_back(weight[static_cast<std::size_t>(i)]);
            }
            const int variants = Power(10, static_cast<int>(free.size()));
            for (int v = 0; v < variants; ++v) {
                int n = fixed;
                for (int rest = v, j = 0; j < static_cast<int>(free.size()); ++j, rest /= 10)
                    n += rest % 10 * free[static_cast<std::size_t>(j)];
                mark(n, m_repeatBit);
            }
        }
    }

    const FiveStarSettings& m_settings;
    std::vector<PatternFilter> m_patterns;
    std::array<ListFilter, 2> m_lists;
    std::uint32_t m_recentBit = 0, m_repeatBit = 0;
    int m_recentPeriods = 0;
    std::vector<int> m_values; // the history's draws as numbers, -1 without a result
    std::vector<std::uint32_t> m_masks;
    std::vector<int> m_touched;
};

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
    for (const auto entry : Split(TrimBlanks(baseRun->result), " ")) {
        if (entry.empty())
            continue;
        candidates.push_back(std::stoi(std::string(entry)));
        inBase[static_cast<std::size_t>(candidates.back())] = 1;
    }

    // Each filter alone over every number, so that the winner is judged also outside the base.
    S open = base;
    detail::OpenBase(open);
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

    std::optional<SmallDynamic> small;
    std::optional<FiveStarDynamic> five;
    if constexpr (std::is_same_v<S, FiveStarSettings>)
        five.emplace(settings, dynamicNames, names, context, numbers);
    else
        small.emplace(dynamicNames, names, width);

    // What the filters that read no extracted box leave, the same for every period.
    long long staticBets = 0;
    std::vector<long long> staticKilled(names.size(), 0);
    for (const int n : candidates) {
        const std::uint32_t m = staticMask[static_cast<std::size_t>(n)];
        if (m == 0)
            ++staticBets;
        else
            ++staticKilled[static_cast<std::size_t>(std::countr_zero(m))];
    }

    std::vector<long long> killed(names.size(), 0);
    const auto test = [&](ReportBuilder& builder, const HistoryDraw& draw, const HistoryBehind& behind) {
        long long bets = 0;
        std::fill(killed.begin(), killed.end(), 0);
        const Winner winner = WinnerOf(request.kind, draw.number, request.positions);
        std::uint32_t winnerMask = 0;
        const auto tallyAll = [&](auto dynamicMask) {
            for (const int n : candidates) {
                const std::uint32_t m = staticMask[static_cast<std::size_t>(n)] | dynamicMask(n);
                if (m == 0)
                    ++bets;
                else
                    ++killed[static_cast<std::size_t>(std::countr_zero(m))];
            }
            if (winner.possible)
                winnerMask = staticMask[static_cast<std::size_t>(winner.number)] | dynamicMask(winner.number);
        };
        if (five) {
            // Only the numbers an extracted filter kills can change what the static filters left.
            five->prepare(behind);
            bets = staticBets;
            killed = staticKilled;
            for (const int n : five->touched()) {
                if (!inBase[static_cast<std::size_t>(n)])
                    continue;
                const std::uint32_t before = staticMask[static_cast<std::size_t>(n)];
                const std::uint32_t after = before | five->mask(n);
                if (before == 0)
                    --bets;
                else
                    --killed[static_cast<std::size_t>(std::countr_zero(before))];
                ++killed[static_cast<std::size_t>(std::countr_zero(after))];
            }
            if (winner.possible)
                winnerMask = staticMask[static_cast<std::size_t>(winner.number)] | five->mask(winner.number);
            five->clear();
        } else if (small->any()) {
            S refilled = settings;
            if constexpr (kHasRefill<S>)
                Refill(refilled, behind, context);
            if constexpr (std::is_same_v<S, FourStarSettings>)
                small->prepare(refilled.recent, refilled.roadText);
            else if constexpr (kHasRefill<S>)
                small->prepare(refilled.recent, std::string());
            tallyAll([&small](int n) { return small->mask(n); });
        } else {
            bets = staticBets;
            killed = staticKilled;
            if (winner.possible)
                winnerMask = staticMask[static_cast<std::size_t>(winner.number)];
        }
        const bool hit = winner.possible && inBase[static_cast<std::size_t>(winner.number)] && winnerMask == 0;
        builder.tested(draw, winner, bets, hit, winnerMask, killed);
        return true;
    };
    return EachPeriod(request, history, numbers, std::move(names), control, test);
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

    if (method == BacktestMethod::Shared && !IsTyped(settings))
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
