/*
 * Runs the backtest subcommand. It reads the maker kind and the options into a backtest request,
 * checks the request's limits, reads the settings file and as much draw history as the request
 * needs, and runs the backtest. The per-period results then go through a flat bet at --multiple
 * and, when one was given, a betting plan. Every argument is checked before any file is read, and
 * both money runs finish before anything is printed, so a failing run leaves stdout empty. The
 * output is either CSV or period lines followed by summaries.
 */
#include "ConfigDb.h"
#include "FiveStarDb.h"
#include "PlanOptions.h"
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "backtest/Backtest.h"
#include "betting/BettingPlan.h"
#include "makers/MakerSettingsJson.h"
#include "text/BoundedFile.h"

#include <charconv>
#include <filesystem>
#include <ostream>

namespace qinglan::tool {

namespace {

template <class Number> bool ParseNumber(const std::string& text, Number& out)
{
    // std::from_chars must use up the whole text, so "12x", " 12", "+12" and "" are all refused.
    // For a floating-point type it also reads "nan" and "inf", which is why CheckRequest runs
    // later.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

int RunBacktestCommand(const Args& args, std::ostream& out, std::ostream& err)
{
    // The maker kind must come first. An empty argument list or an unknown name stops the command
    // before any option is read.
    if (args.empty() || !backtest::MakerKindFromName(args[0]))
        return BadUsage(err, "backtest 要先写做号器：2x、3x、4x、5x 或 zx");
    const auto kind = *backtest::MakerKindFromName(args[0]);
    auto request = backtest::DefaultRequest(kind);
    std::string settingsPath, dataDirOption;
    bool csv = false;
    PlanOptions planOptions;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        // The two switches take no value and are handled before the value check.
        if (option == "--no-refill") {
            request.refill = false;
            continue;
        }
        if (option == "--csv") {
            csv = true;
            continue;
        }
        if (option != "--settings" && option != "--positions" && option != "--periods" &&
            option != "--cost" && option != "--multiple" && option != "--prize" && option != "--data-dir" &&
            !IsPlanOption(option, true))
            return UnknownOption(err, "backtest", option);
        // Every remaining option needs a value, and ++i below consumes it so the loop does not
        // read it as an option.
        if (i + 1 >= args.size())
            return MissingValue(err, option);
        const std::string& value = args[++i];
        bool failed = false;
        // ReadPlanOption returns true when the option is its own. Then `failed` tells whether its
        // value was refused.
        if (ReadPlanOption(option, value, planOptions, true, err, failed)) {
            if (failed)
                return kExitBadUsage;
            continue;
        }
        if (option == "--settings") {
            settingsPath = value;
        } else if (option == "--data-dir") {
            dataDirOption = value;
        } else if (option == "--positions") {
            const auto positions = PositionSet::parse(value);
            // The count must equal the number of positions the maker kind uses.
            if (!positions || positions->size() != backtest::PositionCount(kind))
                return BadValue(err, option,
                                "从小到大的 " + std::to_string(backtest::PositionCount(kind)) + " 个位置 1-5",
                                value);
            request.positions = positions.value();
        } else if (option == "--periods") {
            // Only the syntax is checked here. The range up to kMostPeriods is left to
            // CheckRequest.
            if (!ParseNumber(value, request.periods))
                return BadValue(err, option, "1 到 " + std::to_string(backtest::kMostPeriods) + " 的期数",
                                value);
        } else if (option == "--cost") {
            if (!ParseNumber(value, request.cost))
                return BadValue(err, option, "金额", value);
        } else if (option == "--multiple") {
            if (!ParseNumber(value, request.multiple))
                return BadValue(err, option, "整数", value);
        } else {
            // 组选 takes the 组三 and the 组六 prize: 320,160.
            const auto comma = value.find(',');
            const bool group = kind == backtest::MakerKind::GroupSelect;
            // For 组选, "320,160" splits at the first comma into prize 320 and groupSixPrize 160.
            // Without a comma it is refused, and "320,160,5" is refused because "160,5" does not
            // parse whole.
            const bool ok = group ? comma != std::string::npos &&
                                        ParseNumber(value.substr(0, comma), request.prize) &&
                                        ParseNumber(value.substr(comma + 1), request.groupSixPrize)
                                  : ParseNumber(value, request.prize);
            if (!ok)
                return BadValue(err, option, group ? "组三和组六的奖金，如 320,160" : "金额", value);
        }
    }
    // The window's caps: a number out of them (nan among them) is a bad argument like any other.
    if (const auto problem = backtest::CheckRequest(request))
        return BadUsage(err, "--" + problem->field + "：" + problem->message);
    // The settings file is required, but it is only asked for after the numbers have passed their
    // checks.
    if (settingsPath.empty())
        return BadUsage(err, "backtest 缺少 --settings FILE（做号设置文件）");
    std::optional<betting::BettingPlan> plan;
    // A plan is built when --plan or any cap was given. CheckedPlan sees the multiple, and a
    // refused plan is a usage error.
    if (planOptions.plan || planOptions.capsGiven) {
        plan = CheckedPlan(planOptions, request.multiple, err);
        if (!plan)
            return kExitBadUsage;
    }
    const auto text = ReadFileBounded(settingsPath, makers::kMaxSettingsFileBytes);
    if (!text.ok())
        return RefusedInput(err, text.error().message);
    request.settingsJson = *text;

    const std::string dataDir = ResolveToolDataDir(dataDirOption);
    // HistoryNeeded decides how many past draws are read.
    auto records = ReadToolHistory(dataDir, backtest::HistoryNeeded(request));
    if (!records.ok()) {
        err << records.error().message << '\n';
        return kExitFailed;
    }
    const std::vector<HistoryDraw> history = HistoryDrawsOf(std::move(records).value());
    std::optional<makers::FiveStarTable> table;
    // Opening the five-star database can throw, for example a StoreError. That ends the command
    // with a failure exit instead of propagating.
    try {
        if (kind == backtest::MakerKind::FiveStar) {
            const auto settings = makers::FiveStarSettingsFromJson(request.settingsJson);
            // The table is loaded only for five-star settings that parse and are not typed.
            // Otherwise RunBacktest gets a null table, and settings that fail to parse reach it
            // unchanged.
            if (settings.ok() && !settings->typed)
                table = FiveStarDb(FindToolFiveStarDb(dataDir)).table();
        }
    } catch (const std::exception& e) {
        err << "qinglan-tool: " << e.what() << '\n';
        return kExitFailed;
    }

    const auto report = backtest::RunBacktest(request, history, table ? &*table : nullptr);
    if (!report.ok()) {
        err << report.error().message << '\n';
        return kExitFailed;
    }
    // Money per period in whole fen: at --multiple and, with --plan, under the plan over it.
    const auto inputs = betting::PlanInputs(request, *report);
    // The flat run at --multiple is needed by the CSV output. It runs before anything is printed,
    // so its failure leaves stdout empty.
    const auto flat = betting::RunPlan(betting::FlatPlan(request.multiple), inputs);
    if (!flat.ok()) {
        err << flat.error().message << '\n';
        return kExitFailed;
    }
    std::optional<betting::PlanRun> planRun;
    if (plan) {
        auto run = betting::RunPlan(*plan, inputs);
        if (!run.ok()) {
            err << run.error().message << '\n';
            return kExitFailed;
        }
        planRun = std::move(run.value());
    }
    if (csv) {
        out << betting::PlanCsvText(*report, *flat, planRun ? &*planRun : nullptr);
        return kExitOk;
    }
    // Each period line has the plan's figures for the same index appended when a plan was run.
    for (std::size_t i = 0; i < report->periods.size(); ++i) {
        out << backtest::PeriodLine(report->periods[i]);
        if (planRun)
            out << "  " << betting::PlanPeriodText(planRun->periods[i]);
        out << '\n';
    }
    out << '\n';
    // The notice is printed only when HindsightNotice returns one.
    if (const auto notice = backtest::HindsightNotice(request))
        out << *notice << '\n';
    out << backtest::SummaryText(report->summary);
    if (planRun) {
        out << "\n倍投 " << betting::PlanText(*plan) << '\n'
            << betting::PlanSummaryText(planRun->summary, inputs) << betting::NextBetText(planRun->next)
            << "\n\n"
            << betting::HonestFiguresText(betting::HonestFiguresOf(inputs, request.multiple));
    }
    if (!report->filters.empty())
        out << '\n' << backtest::FilterTableText(report->filters);
    return kExitOk;
}

} // namespace qinglan::tool
