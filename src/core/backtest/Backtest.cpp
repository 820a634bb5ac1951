// The entry: a request's settings loaded and checked once, the filters any period may run listed,
// and the run handed to the shared or the per-period way.

#include "Backtest.h"

#include "RunParts.h"
#include "makers/MakerSettingsJson.h"

#include <algorithm>

namespace qinglan::backtest {

using namespace makers;
using namespace run;

namespace {

// Loads the settings as S, then runs the maker twice before any period. The first run uses the
// settings as checked, so a setting that stops generation fails the whole run with the maker's own
// message. The second run has every extracted box filled, to collect the kill names that any
// period may report. The history is checked for emptiness only after the first run, so a settings
// fault is reported even when there are no draws.
template <class S>
Result<BacktestReport> Run(const BacktestRequest& request, const std::vector<HistoryDraw>& history,
                           const FiveStarTable* table, const BacktestControl& control, BacktestMethod method)
{
    auto loaded = SettingsFromJson<S>(request.settingsJson);
    if (!loaded.ok())
        return loaded.error();
    const S settings = std::move(loaded).value();

    // The cancel flag is carried in the context so that the maker runs below can see it.
    MakerContext context;
    context.cancel = control.cancel;
    std::optional<FiveStarTable> oneRow;
    // Only five-star settings get the table, and only when it is non-empty. rowOf indexes its rows
    // by number, and oneRow is a table built from its row 0, which the two checking runs below use
    // as their quick table.
    if constexpr (std::is_same_v<S, FiveStarSettings>) {
        if (table != nullptr && !table->rows.empty()) {
            context.table = table;
            context.rowOf = detail::RowsByNumber(*table);
            oneRow = OneRowTable(*table, 0);
        }
    }
    // Null for every other kind, and when no table or no rows were given.
    const FiveStarTable* quick = oneRow ? &*oneRow : nullptr;

    // Settings that stop generation test nothing; the maker's own message says why. With 按期提取 on,
    // 直落 reads each period's newest older draw, so a file saved without a latest draw still tests.
    S asChecked = settings;
    if constexpr (std::is_same_v<S, FiveStarSettings>) {
        // The filler draw stands in only for this check; the settings handed to the run keep their
        // own latest draw.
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
    // With 按期提取 off, or for settings without refill boxes, this run sees the same settings as the
    // check above.
    const auto everyRun = Make(every, context, quick);
    if (!everyRun.ok())
        return everyRun.error();
    std::vector<std::string> names;
    for (const auto& kill : everyRun->kills)
        names.push_back(kill.name);
    // Thirty-two names pass; a thirty-third refuses the whole run before any period.
    if (names.size() > 32)
        return Error{"条件太多：一次回测至多统计 32 个条件的误杀"};

    // The draw numbers in the history's own order, newest first, one per stored draw.
    std::vector<std::string> numbers;
    numbers.reserve(history.size());
    for (const auto& draw : history)
        numbers.push_back(draw.number);

    // A Shared request falls back to the per-period run when SharedFits refuses the settings and
    // context, so the method asked for is not always the one used.
    if (method == BacktestMethod::Shared && SharedFits(settings, context))
        return RunShared(request, settings, history, numbers, context, std::move(names), control);
    return RunPerPeriod(request, settings, history, numbers, context, std::move(names), control);
}

} // namespace

// Only settings with refill add look-back, and a settings text that fails to load adds nothing, so
// only the periods are asked for. Example: 100 periods with a longest extraction of 20 need 120
// draws; a five-star with 直落 and a longest extraction of 3 needs 100 + 10 = 110; periods of 0 are
// clamped to 1.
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

// The request's fields are checked before the settings are loaded, so a bad cost or position count
// is reported ahead of any settings error.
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
    // Reached only for a kind value outside the enum.
    return Error{"没有这种做号器"};
}

// Works in one pass, oldest first. Skipped and stopped periods are counted apart and leave both
// streaks untouched, so hit, skipped, hit is a run of two. The peak starts at 0, so an early loss
// counts as drawdown: a cost of 2, then a hit paying 1000, then a miss give running profits of -2,
// 996 and 994, and a largest drawdown of 2.
BacktestSummary SummarizePeriods(std::vector<BacktestPeriod>& periods, int requested)
{
    BacktestSummary s;
    s.requested = requested;
    double profit = 0, peak = 0;
    long long bets = 0;
    int hitRun = 0, missRun = 0;
    for (auto& period : periods) {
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
        // Every period, skipped and stopped ones included, carries the running profit as it stands
        // after that period.
        period.profit = profit;
    }
    s.profit = profit;
    // With no tested period, the rate and the mean stay 0 instead of dividing by zero.
    if (s.tested > 0) {
        s.hitRate = static_cast<double>(s.hits) / s.tested;
        s.meanBets = static_cast<double>(bets) / s.tested;
    }
    return s;
}

} // namespace qinglan::backtest
