// Saved back-test results: the request, the report and the plan in one JSON object, read back
// with every field checked, as a file from anywhere deserves.

#include "BacktestResultFile.h"

#include "text/BoundedJson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qinglan::backtest {

using nlohmann::json;

namespace {

// A file is read into objects that keep their keys in the file's order.
using Value = OrderedJson;

// The order follows PeriodOutcome, so an outcome's value indexes this table when saving, and a
// found name's position gives the outcome back when reading.
constexpr std::string_view kOutcomeNames[] = {"hit", "miss", "skipped", "stopped"};

// What is wrong with a field, as the reader reports it.
struct Bad
{
    // Thrown by the reading helpers and caught in LoadResultJson, which turns the message into the
    // returned error.
    std::string message;
};

// Joins a dotted path: "report" and "periods" give "report.periods"; an empty path gives the key
// alone.
std::string Where(std::string_view path, std::string_view key)
{
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

// Wraps one JSON object with its dotted path. Every accessor throws Bad, naming the full path,
// when a key is missing, has the wrong type or falls out of bounds. It holds a reference, so the
// parsed document must outlive the reader.
class Reader
{
public:
    Reader(const Value& object, std::string path) : m_object(object), m_path(std::move(path))
    {
        if (!m_object.is_object())
            throw Bad{"结果文件中的 " + (m_path.empty() ? std::string("内容") : m_path) + " 应为对象"};
    }

    // Every typed read goes through this lookup, so a missing key is reported the same way
    // everywhere.
    const Value& field(std::string_view key) const
    {
        const auto at = m_object.find(key);
        if (at == m_object.end())
            throw Bad{"结果文件缺少 " + Where(m_path, key)};
        return *at;
    }
    bool has(std::string_view key) const { return m_object.contains(key); }

    // A text of one line: no control characters (a period, a draw, a filter's name).
    std::string line(std::string_view key, std::size_t most) const
    {
        std::string s = text(key, most);
        if (!OneLine(s))
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 含有控制字符"};
        return s;
    }

    // Refuses bytes below 0x20, including tab and newline, and the DEL byte 0x7f; bytes of
    // multi-byte UTF-8 are 0x80 or above and pass.
    static bool OneLine(std::string_view s)
    {
        return std::none_of(s.begin(), s.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    }

    // The length cap counts bytes of the stored string, not characters.
    std::string text(std::string_view key, std::size_t most = kMostResultText) const
    {
        const Value& value = field(key);
        if (!value.is_string())
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应为文字"};
        const auto& s = value.get_ref<const std::string&>();
        if (s.size() > most)
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 过长"};
        return s;
    }

    double number(std::string_view key) const
    {
        const Value& value = field(key);
        if (!value.is_number())
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应为数"};
        // A value that is a number but converts to an infinity or nan is refused here.
        const double d = value.get<double>();
        if (!std::isfinite(d))
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 不是有限的数"};
        return d;
    }

    // Takes integers only, so 2.0 or 2.5 is refused. An unsigned value above the int64 maximum,
    // such as 2^63, is caught before the signed read could wrap it into range.
    std::int64_t whole(std::string_view key, std::int64_t least, std::int64_t most) const
    {
        const Value& value = field(key);
        if (!value.is_number_integer())
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应为整数"};
        const bool huge =
            value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (huge || value.get<std::int64_t>() < least || value.get<std::int64_t>() > most)
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应在 " + std::to_string(least) + " 到 " +
                      std::to_string(most) + " 之间"};
        return value.get<std::int64_t>();
    }
    // The least is 0, and most is an int, so the cast cannot overflow.
    int count(std::string_view key, int most = std::numeric_limits<int>::max()) const
    {
        return static_cast<int>(whole(key, 0, most));
    }

    bool flag(std::string_view key) const
    {
        const Value& value = field(key);
        if (!value.is_boolean())
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应为 true 或 false"};
        return value.get<bool>();
    }

    // The size is checked here again as the reader sees it, after the builder's checks while
    // parsing.
    const Value& list(std::string_view key, std::size_t most) const
    {
        const Value& value = field(key);
        if (!value.is_array())
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 应为列表"};
        if (value.size() > most)
            throw Bad{"结果文件中的 " + Where(m_path, key) + " 有 " + std::to_string(value.size()) +
                      " 项，最多 " + std::to_string(most) + " 项"};
        return value;
    }

    // A nested reader whose path extends this one's, so errors name "report.summary.tested" and
    // not just "tested".
    Reader object(std::string_view key) const { return Reader(field(key), Where(m_path, key)); }
    std::string path(std::string_view key) const { return Where(m_path, key); }

private:
    const Value& m_object;
    std::string m_path;
};

// No report lists more filters than this.
constexpr std::size_t kMostFilters = 64;

// Checks the file as the parser reads it, so that a hostile file is refused at the first thing
// no result holds instead of being built whole first: nesting deeper than a result's, a list of
// more items than its field may have, a text longer than its field's, more values in all than
// kMostPeriods full periods. A fault of the text says it is no whole JSON; a number too large for
// any type names its field.
class ResultBuilder : public BoundedJsonBuilder
{
public:
    // Hands the builder its caps on nesting depth, members per object and values in the whole
    // file.
    explicit ResultBuilder(std::string_view text)
        : BoundedJsonBuilder(text, {kMostDepth, kMostMembers, kMostValues})
    {
    }

protected:
    // Called for each value as the parser meets it. An array item is refused once its list already
    // holds the most items its place allows; for example, a 5001st item in report.periods is
    // refused. A text gets the larger cap only at request.settings.
    std::optional<std::string> admit(const Value& value) override
    {
        const Value* into = parent();
        if (into != nullptr && into->is_array() && into->size() >= MostItems(parentPlace()))
            return "结果文件中的 " + parentPlace() + " 多于 " + std::to_string(MostItems(parentPlace())) + " 项";
        if (!value.is_string())
            return std::nullopt;
        const std::string where = place();
        const std::size_t most = where == "request.settings" ? kMostResultSettingsBytes : kMostResultText;
        if (value.get_ref<const std::string&>().size() <= most)
            return std::nullopt;
        // A list of texts holds a period's killers.
        if (into != nullptr && into->is_array())
            return "结果文件中的 " + parentPlace() + " 应为不太长的一行文字";
        return "结果文件中的 " + where + " 过长";
    }
    // Line and column are dropped; every syntax fault gives the same message.
    std::string syntaxError(int, int, const std::string&) const override { return kNotWhole; }
    std::string structureError(const std::string& what) const override { return "结果文件有误：" + what; }
    std::string numberTooLarge(const std::string& where, const std::string&) const override
    {
        return "结果文件中的 " + (where.empty() ? std::string("内容") : where) + " 超出数的范围";
    }

private:
    // The top, the report, its periods, a period, its killers: five; one more to spare.
    static constexpr int kMostDepth = 6;
    static constexpr std::size_t kMostMembers = 64;
    // A period is an object of nine fields and its list of killers.
    static constexpr std::size_t kMostValues =
        static_cast<std::size_t>(kMostPeriods) * (11 + kMostFilters) + 8 * kMostFilters + 1024;
    static constexpr const char* kNotWhole = "结果文件不是完整的 JSON，可能已截断或损坏。";

    // The cap is chosen by the list's place; report.filters and a period's killers both fall to
    // the last line.
    static std::size_t MostItems(std::string_view list)
    {
        if (list == "report.periods")
            return static_cast<std::size_t>(kMostPeriods);
        if (list == "plan.multiples")
            return static_cast<std::size_t>(betting::kMostCustomSteps);
        return kMostFilters; // the report's filters, a period's killers
    }
};

// The keys that ReadRequest reads back; the kind is stored by its short name, such as "3x".
json RequestJson(const BacktestRequest& r)
{
    return {
        {"kind", MakerKindName(r.kind)}, {"settings", r.settingsJson}, {"positions", r.positions.text()},
        {"periods", r.periods},          {"refill", r.refill},         {"cost", r.cost},
        {"multiple", r.multiple},        {"prize", r.prize},           {"groupSixPrize", r.groupSixPrize}};
}

// Each field's type is read first, then CheckRequest applies the same caps a run uses. A cost of
// -1 therefore passes number() but is refused here, with the check's message.
BacktestRequest ReadRequest(const Reader& in)
{
    BacktestRequest r;
    const auto kind = MakerKindFromName(in.text("kind"));
    if (!kind)
        throw Bad{"结果文件中的 " + in.path("kind") + " 不是已知的做号类型"};
    r.kind = *kind;
    // The maker's settings as "保存设置…" writes them; a typed five-star base is the longest.
    r.settingsJson = in.text("settings", kMostResultSettingsBytes);
    const auto positions = PositionSet::parse(in.text("positions"));
    if (!positions.ok())
        throw Bad{"结果文件中的 " + in.path("positions") + " 不是位数"};
    r.positions = *positions;
    r.periods = in.count("periods", kMostPeriods);
    r.refill = in.flag("refill");
    r.cost = in.number("cost");
    r.multiple = in.count("multiple", kMostMultiple);
    r.prize = in.number("prize");
    r.groupSixPrize = in.number("groupSixPrize");
    if (const auto problem = CheckRequest(r))
        throw Bad{"结果文件中的回测条件有误：" + problem->message};
    return r;
}

// Killers are written as an array of names in test order.
json PeriodJson(const BacktestPeriod& p)
{
    return {{"period", p.period},
            {"draw", p.draw},
            {"outcome", kOutcomeNames[static_cast<int>(p.outcome)]},
            {"bets", p.bets},
            {"killers", p.killers},
            {"message", p.message},
            {"cost", p.cost},
            {"winnings", p.winnings},
            {"profit", p.profit}};
}

// Takes the report's filters, which are already read, because each killer must be one of their
// names.
BacktestPeriod ReadPeriod(const Reader& in, const std::vector<FilterTally>& filters)
{
    BacktestPeriod p;
    p.period = in.line("period", 64);
    p.draw = in.line("draw", 64);
    const std::string outcome = in.text("outcome", 16);
    const auto at = std::find(std::begin(kOutcomeNames), std::end(kOutcomeNames), outcome);
    if (at == std::end(kOutcomeNames))
        throw Bad{"结果文件中的 " + in.path("outcome") + " 应为 hit、miss、skipped 或 stopped"};
    p.outcome = static_cast<PeriodOutcome>(at - std::begin(kOutcomeNames));
    // No maker leaves more bets than the five-star space holds.
    p.bets = in.whole("bets", 0, 100000);
    // The cap is the larger of the filter count and 32. With 3 filters a list of up to 32 passes,
    // provided each item names one of those 3 filters.
    const Value& killers = in.list("killers", std::max<std::size_t>(filters.size(), 32));
    for (std::size_t i = 0; i < killers.size(); ++i) {
        if (!killers[i].is_string() || killers[i].get_ref<const std::string&>().size() > kMostFilterName ||
            !Reader::OneLine(killers[i].get_ref<const std::string&>()))
            throw Bad{"结果文件中的 " + in.path("killers") + " 应为不太长的一行文字"};
        // Each is the name of a filter of the report: a run names no other.
        const auto& name = killers[i].get_ref<const std::string&>();
        if (std::none_of(filters.begin(), filters.end(), [&name](const FilterTally& f) { return f.name == name; }))
            throw Bad{"结果文件中的 " + in.path("killers") + " 应为 report.filters 中的名称"};
        p.killers.push_back(name);
    }
    p.message = in.text("message");
    p.cost = in.number("cost");
    p.winnings = in.number("winnings");
    p.profit = in.number("profit");
    return p;
}

json SummaryJson(const BacktestSummary& s)
{
    return {{"requested", s.requested},
            {"tested", s.tested},
            {"skipped", s.skipped},
            {"stopped", s.stopped},
            {"hits", s.hits},
            {"hitRate", s.hitRate},
            {"longestHitRun", s.longestHitRun},
            {"longestMissRun", s.longestMissRun},
            {"meanBets", s.meanBets},
            {"totalCost", s.totalCost},
            {"totalReturn", s.totalReturn},
            {"profit", s.profit},
            {"largestDrawdown", s.largestDrawdown}};
}

// periods is the count of period entries in the file. Each count is capped by it, and the three
// outcome counts must add up to it. Example: 100 periods with 90 tested, 5 skipped and 5 stopped
// pass; 90, 5 and 4 are refused.
BacktestSummary ReadSummary(const Reader& in, int periods)
{
    BacktestSummary s;
    s.requested = in.count("requested", kMostPeriods);
    s.tested = in.count("tested", periods);
    s.skipped = in.count("skipped", periods);
    s.stopped = in.count("stopped", periods);
    s.hits = in.count("hits", periods);
    s.hitRate = in.number("hitRate");
    s.longestHitRun = in.count("longestHitRun", periods);
    s.longestMissRun = in.count("longestMissRun", periods);
    s.meanBets = in.number("meanBets");
    s.totalCost = in.number("totalCost");
    s.totalReturn = in.number("totalReturn");
    s.profit = in.number("profit");
    s.largestDrawdown = in.number("largestDrawdown");
    if (s.tested + s.skipped + s.stopped != periods || s.hits > s.tested)
        throw Bad{"结果文件中的 " + in.path("tested") + " 等期数与逐期结果不符"};
    return s;
}

// capital is written as null when the plan has none.
json PlanJson(const betting::BettingPlan& plan)
{
    json out = {{"kind", betting::kPlanKindNames[static_cast<int>(plan.kind)]},
                {"multiple", plan.multiple},
                {"factor", plan.factor},
                {"profitPercent", plan.profitPercent},
                {"multiples", plan.multiples},
                {"maxMultiple", plan.maxMultiple},
                {"stopAfter", plan.stopAfter}};
    out["capital"] = plan.capital ? json(*plan.capital) : json(nullptr);
    return out;
}

// Kind, multiples and caps are read and range-checked. baseMultiple is not in the file; the loader
// sets it from the request.
betting::BettingPlan ReadPlan(const Reader& in)
{
    betting::BettingPlan plan;
    const std::string kind = in.text("kind", 16);
    const auto at = std::find(std::begin(betting::kPlanKindNames), std::end(betting::kPlanKindNames), kind);
    if (at == std::end(betting::kPlanKindNames))
        throw Bad{"结果文件中的 " + in.path("kind") + " 应为固定、翻倍、利润率或自定义"};
    plan.kind = static_cast<betting::PlanKind>(at - std::begin(betting::kPlanKindNames));
    plan.multiple = in.whole("multiple", 1, betting::kMostPlanMultiple);
    plan.factor = static_cast<int>(in.whole("factor", 1, betting::kMostPlanMultiple));
    plan.profitPercent = in.count("profitPercent", betting::kMostProfitPercent);
    const Value& multiples = in.list("multiples", betting::kMostCustomSteps);
    for (const auto& m : multiples) {
        if (!m.is_number_integer() || m.get<std::int64_t>() < 1 ||
            m.get<std::int64_t>() > betting::kMostPlanMultiple)
            throw Bad{"结果文件中的 " + in.path("multiples") + " 应为 1 到 " +
                      std::to_string(betting::kMostPlanMultiple) + " 的整数"};
        plan.multiples.push_back(m.get<std::int64_t>());
    }
    plan.maxMultiple = in.whole("maxMultiple", 0, betting::kMostPlanMultiple);
    plan.stopAfter = in.count("stopAfter", kMostPeriods);
    // A null capital leaves the plan without one; otherwise it must be a whole number from 0 to
    // 100000000000.
    if (!in.field("capital").is_null()) {
        // Up to a thousand million yuan, in fen.
        plan.capital = in.whole("capital", 0, std::int64_t{100000000000});
    }
    return plan;
}

// Relative tolerance with a floor: at sizes up to 1 the gap may be 1e-9, while at 1000000 it may
// be 0.001. This absorbs rounding from summing in another order.
bool Close(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The summary as the periods give it; what a run writes always agrees.
bool SummaryAgrees(const BacktestSummary& stored, const BacktestSummary& worked)
{
    // requested is not compared, since the worked summary takes it from the stored one.
    return stored.tested == worked.tested && stored.skipped == worked.skipped &&
           stored.stopped == worked.stopped && stored.hits == worked.hits &&
           stored.longestHitRun == worked.longestHitRun && stored.longestMissRun == worked.longestMissRun &&
           Close(stored.hitRate, worked.hitRate) && Close(stored.meanBets, worked.meanBets) &&
           Close(stored.totalCost, worked.totalCost) && Close(stored.totalReturn, worked.totalReturn) &&
           Close(stored.profit, worked.profit) && Close(stored.largestDrawdown, worked.largestDrawdown);
}

// Recomputes the summary from a copy of the periods, so the stored running profits survive for the
// comparison. It then checks every period's profit, and every filter's winnerKills against a fresh
// count of periods naming it as a killer; any mismatch refuses the file.
void CheckAgainstPeriods(const BacktestReport& report)
{
    std::vector<BacktestPeriod> periods = report.periods;
    const BacktestSummary worked = SummarizePeriods(periods, report.summary.requested);
    bool agrees = SummaryAgrees(report.summary, worked);
    // The loop stops at the first period that disagrees.
    for (std::size_t i = 0; agrees && i < periods.size(); ++i)
        agrees = Close(periods[i].profit, report.periods[i].profit);
    for (const auto& filter : report.filters) {
        const auto kills = std::count_if(periods.begin(), periods.end(), [&filter](const BacktestPeriod& p) {
            return std::find(p.killers.begin(), p.killers.end(), filter.name) != p.killers.end();
        });
        agrees = agrees && kills == filter.winnerKills;
    }
    if (!agrees)
        throw Bad{std::string(kMessageResultTampered)};
}

// One entry per plan kind, keyed by that kind's name.
json PlanValuesJson(const SavedResult& result)
{
    json out = json::object();
    for (std::size_t i = 0; i < result.planValues.size(); ++i)
        out[std::string(betting::kPlanKindNames[i])] = result.planValues[i];
    return out;
}

// A missing key leaves that kind's value as it was; a present one must be a one-line text.
void ReadPlanValues(const Reader& in, SavedResult& result)
{
    for (std::size_t i = 0; i < result.planValues.size(); ++i) {
        const std::string kind(betting::kPlanKindNames[i]);
        if (in.has(kind))
            result.planValues[i] = in.line(kind, kMostResultText);
    }
}

} // namespace

// Writes the file LoadResultJson reads back. plan is null when there is none, and the text is
// indented by one space and ends with a newline.
std::string SaveResultJson(const SavedResult& result)
{
    json periods = json::array();
    for (const auto& p : result.report.periods)
        periods.push_back(PeriodJson(p));
    json filters = json::array();
    for (const auto& f : result.report.filters)
        filters.push_back({{"name", f.name},
                           {"winnerKills", f.winnerKills},
                           {"share", f.share},
                           {"meanKilled", f.meanKilled}});
    // The marker key doubles as the version number, and LoadResultJson requires it to match
    // exactly.
    json out = {{"qinglanBacktestResult", kResultFileVersion},
                {"request", RequestJson(result.request)},
                {"report",
                 {{"periods", std::move(periods)},
                  {"summary", SummaryJson(result.report.summary)},
                  {"filters", std::move(filters)},
                  {"cutShort", result.report.cutShort}}}};
    out["plan"] = result.plan ? PlanJson(*result.plan) : json(nullptr);
    out["planValues"] = PlanValuesJson(result);
    // Invalid UTF-8 (a settings text from an old file) is replaced rather than refused.
    return out.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Refuses by size before parsing, then lets the builder refuse as it parses, then reads every
// field. The order is: request, filters, periods, summary, a cross-check against the periods,
// plan, and plan values. Any Bad becomes the returned error.
Result<SavedResult> LoadResultJson(std::string_view text)
{
    if (text.size() > kMostResultFileBytes)
        return Error{"结果文件过大（最多 " + std::to_string(kMostResultFileBytes / (1024 * 1024)) +
                     " MB）。"};
    auto parsed = ResultBuilder(text).parse();
    if (!parsed.ok())
        return parsed.error();
    const Value document = std::move(parsed).value();
    try {
        const Reader top(document, "");
        // A JSON object without the marker key is treated as some other file.
        if (!top.has("qinglanBacktestResult"))
            throw Bad{"这不是青岚的回测结果文件。"};
        const Value& version = top.field("qinglanBacktestResult");
        if (!version.is_number_integer() || version.get<std::int64_t>() != kResultFileVersion)
            throw Bad{"结果文件的版本不受支持（本程序读版本 " + std::to_string(kResultFileVersion) + "）。"};
        SavedResult result;
        result.request = ReadRequest(top.object("request"));
        const Reader report = top.object("report");
        // Filters are read before periods, so that each period's killers can be checked against
        // their names.
        const Value& filters = report.list("filters", kMostFilters);
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const Reader f(filters[i], report.path("filters") + "[" + std::to_string(i) + "]");
            FilterTally tally;
            tally.name = f.line("name", kMostFilterName);
            tally.winnerKills = f.count("winnerKills", kMostPeriods);
            tally.share = f.number("share");
            tally.meanKilled = f.number("meanKilled");
            result.report.filters.push_back(std::move(tally));
        }
        const Value& periods = report.list("periods", static_cast<std::size_t>(kMostPeriods));
        result.report.periods.reserve(periods.size());
        for (std::size_t i = 0; i < periods.size(); ++i)
            result.report.periods.push_back(ReadPeriod(
                Reader(periods[i], report.path("periods") + "[" + std::to_string(i) + "]"), result.report.filters));
        // The summary's counts are checked against the number of period entries actually read.
        result.report.summary = ReadSummary(report.object("summary"), static_cast<int>(periods.size()));
        result.report.cutShort = report.flag("cutShort");
        CheckAgainstPeriods(result.report);
        if (!top.field("plan").is_null()) {
            result.plan = ReadPlan(top.object("plan"));
            // The plan's base multiple is taken from the request's multiple, which the file does
            // not store twice.
            result.plan->baseMultiple = result.request.multiple;
        }
        // planValues may be absent; each kind then keeps the value a fresh SavedResult has.
        if (top.has("planValues"))
            ReadPlanValues(top.object("planValues"), result);
        return result;
    } catch (const Bad& bad) {
        return Error{bad.message};
    } catch (const json::exception&) {
        // A value that fits no C++ type asked of it; the checks above should leave none.
        return Error{"结果文件中有无法读取的值。"};
    }
}

} // namespace qinglan::backtest
