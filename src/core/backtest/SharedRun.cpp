// The shared way: what does not depend on the history is worked out once with the maker itself,
// and the filters that read an extracted box follow the tested period one draw at a time.

#include "RunParts.h"

#include "makers/MakerTests.h"
#include "model/BetText.h"
#include "model/Classification.h"
#include "text/TextUtil.h"

#include <bit>
#include <map>

namespace qinglan::backtest::run {

namespace {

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

} // namespace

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

QINGLAN_BACKTEST_RUN_FOR_EVERY_MAKER(RunShared)

template bool SharedFits(const TwoStarSettings&, const MakerContext&);
template bool SharedFits(const ThreeStarSettings&, const MakerContext&);
template bool SharedFits(const FourStarSettings&, const MakerContext&);
template bool SharedFits(const FiveStarSettings&, const MakerContext&);
template bool SharedFits(const GroupSelectSettings&, const MakerContext&);

} // namespace qinglan::backtest::run
