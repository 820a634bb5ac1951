#include "MakerSettingsJson.h"

#include "MakerTests.h"
#include "SharedFilters.h"
#include "model/DrawNumber.h"

#include "model/FiveStarAttributes.h"
#include "text/BoundedFile.h"
#include "text/BoundedJson.h"
#include "text/TextUtil.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <type_traits>

namespace qinglan::makers {

namespace {

// Objects keep their keys in the order they were written, so a saved file reads as the window.
using Value = OrderedJson;

// Deep enough for any settings file; a hostile file is refused long before it costs memory.
constexpr int kMaxDepth = 64;
// An error quotes at most this much of a key or a value from the file: the file may hold a key of
// megabytes, and a message box lays out whatever it is given.
constexpr std::size_t kMostQuotedChars = 64;

// A key or a value of the file as an error quotes it.
std::string Quoted(std::string_view text)
{
    return "\"" + ElideForDisplay(text, kMostQuotedChars) + "\"";
}

constexpr std::string_view kOneObject = "设置文件应是一个 JSON 对象";

// No object of a settings file has more than a few dozen keys.
constexpr std::size_t kMostMembers = 1000;

std::string TypeName(const Value& value)
{
    if (value.is_null())
        return "空值";
    if (value.is_boolean())
        return "真假值";
    if (value.is_number())
        return "数字";
    if (value.is_string())
        return "文本";
    if (value.is_array())
        return "数组";
    return "对象";
}

// What one key of a settings file may hold: no more values than its choices (a list of sums holds
// each sum at most once), no text longer than a box shows, no typed base of more bets than the
// maker's whole space. The parser checks them as it reads, so that a file of millions of values
// is refused at the first value too many instead of being built first.
// The most a text box of a maker is given from a file (but the typed base, bounded by the maker's
// space): far beyond any list a box is for (every three-digit combination, blank-separated, is
// 4 KB), and small enough that the window shows it at once. Six boxes of a megabyte each froze
// the window for more than a second.
constexpr std::size_t kMostBoxTextBytes = 16 * 1024;

struct KeyLimit
{
    std::size_t mostValues = 64;           // values inside the key's value, at any depth
    std::size_t mostTextBytes = kMostBoxTextBytes; // of each text
    std::size_t mostEntries = 0;           // blank-separated entries of a text; 0 for no count
    std::size_t space = 0;                 // the maker's whole space, for the entries' message
};
using KeyLimits = std::map<std::string, KeyLimit, std::less<>>;

// Any other key: a text or a few values; a wrong type is the key's own error.
const KeyLimit kOtherKey{};

// Entries of a bet text as the makers split it: runs of characters between blanks and line breaks.
std::size_t CountEntries(std::string_view text, std::size_t stopAfter)
{
    std::size_t entries = 0;
    bool inEntry = false;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank && !inEntry && ++entries > stopAfter)
            return entries;
        inEntry = !blank;
    }
    return entries;
}

std::string TooLong(std::string_view key, const KeyLimit& limit)
{
    const std::string start = "键 " + Quoted(key) + " 长于 " + ByteSizeText(limit.mostTextBytes) + "：";
    if (limit.mostEntries != 0)
        return start + "这个做号器的号码一共只有 " + std::to_string(limit.space) + " 注。";
    return start + "没有一个框装得下这么多。";
}

// The parser holds a whole text before it hands it over, in a buffer that doubles as it grows: a
// text of 16 MB would cost twice that before it could be refused. This pass over the file finds a
// text longer than its key may hold before anything is built, counting each escape as the most
// bytes it can stand for. It leaves every other fault of the file to the parser.
std::optional<Error> RefuseLongTexts(std::string_view text, const KeyLimits& limits)
{
    int depth = 0;
    bool rootIsObject = false;
    bool expectKey = false;
    std::string_view key;
    const KeyLimit* limit = &kOtherKey;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            std::size_t decoded = 0;
            while (end < text.size() && text[end] != '"') {
                if (text[end] == '\\') {
                    const bool unicode = end + 1 < text.size() && text[end + 1] == 'u';
                    decoded += unicode ? 3 : 1;
                    end += unicode ? 6 : 2;
                } else {
                    ++decoded;
                    ++end;
                }
            }
            end = std::min(end, text.size());
            if (depth == 1 && rootIsObject && expectKey) {
                key = text.substr(i + 1, end - i - 1);
                const auto found = limits.find(key);
                limit = found == limits.end() ? &kOtherKey : &found->second;
                expectKey = false;
            } else if (depth >= 1 && rootIsObject && decoded > limit->mostTextBytes) {
                return Error{TooLong(key, *limit)};
            }
            i = end;
        } else if (c == '{' || c == '[') {
            if (++depth == 1) {
                rootIsObject = c == '{';
                expectKey = rootIsObject;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = rootIsObject;
        }
    }
    return std::nullopt;
}

// The document with the limits of a settings file: no more than kMostMembers keys in an object,
// and each top-level key within its KeyLimit.
class DocumentBuilder : public BoundedJsonBuilder
{
public:
    DocumentBuilder(std::string_view text, const KeyLimits& limits)
        : BoundedJsonBuilder(text, {kMaxDepth, kMostMembers, SIZE_MAX}), m_limits(limits)
    {
    }

protected:
    void topKeyRead(const std::string& key) override
    {
        const auto limit = m_limits.find(key);
        m_limit = limit == m_limits.end() ? &kOtherKey : &limit->second;
        m_topKey = key;
        m_values = 0;
    }

    // Checks a value against the limit of the top-level key it belongs to.
    std::optional<std::string> admit(const Value& value) override
    {
        if (depth() == 0)
            return std::nullopt;
        if (depth() == 1 && !insideObjectAtTop())
            return std::string(kOneObject);
        if (depth() >= 2 && ++m_values > m_limit->mostValues)
            return "键 " + Quoted(m_topKey) + " 多于 " + std::to_string(m_limit->mostValues) + " 个值：它只有 " +
                   std::to_string(m_limit->mostValues) + " 个可选的值。";
        if (!value.is_string())
            return std::nullopt;
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > m_limit->mostTextBytes)
            return TooLong(m_topKey, *m_limit);
        if (m_limit->mostEntries != 0 && CountEntries(text, m_limit->mostEntries) > m_limit->mostEntries)
            return "键 " + Quoted(m_topKey) + " 多于 " + std::to_string(m_limit->mostEntries) +
                   " 注：这个做号器的号码一共只有 " + std::to_string(m_limit->space) + " 注。";
        return std::nullopt;
    }

private:
    const KeyLimits& m_limits;
    const KeyLimit* m_limit = &kOtherKey; // of the top-level key being read
    std::string m_topKey;
    std::size_t m_values = 0; // read so far inside that key's value
};

Result<Value> ParseDocument(std::string_view text, const KeyLimits& limits)
{
    if (auto error = RefuseLongTexts(text, limits))
        return *error;
    return DocumentBuilder(text, limits).parse();
}

// Two-blank indentation, every member on a line of its own, arrays of plain values on one line
// (they are short lists of choices); non-ASCII text stays as UTF-8.
void WriteValue(std::string& out, const Value& value, int indent)
{
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ", ";
            first = false;
            WriteValue(out, item, indent);
        }
        out += ']';
    } else if (value.is_object()) {
        const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
        out += "{\n";
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first)
                out += ",\n";
            first = false;
            out += pad;
            out += Value(member.key()).dump(-1, ' ', false, Value::error_handler_t::replace);
            out += ": ";
            WriteValue(out, member.value(), indent + 2);
        }
        out += '\n';
        out += std::string(static_cast<std::size_t>(indent), ' ');
        out += '}';
    } else {
        out += value.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
}

std::string Write(const Value& value)
{
    std::string out;
    WriteValue(out, value, 0);
    out += '\n';
    return out;
}

Error KeyError(std::string_view key, const std::string& what)
{
    return Error{"键 " + Quoted(key) + "：" + what};
}

std::optional<Error> ReadString(const Value& value, std::string_view key, std::string& out)
{
    if (!value.is_string())
        return KeyError(key, "应为文本，而不是" + TypeName(value));
    out = value.get_ref<const std::string&>();
    return std::nullopt;
}

std::optional<Error> ReadDigits(const Value& value, std::string_view key, std::string& out)
{
    if (auto error = ReadString(value, key, out))
        return error;
    if (!IsDigitText(out) && !out.empty())
        return KeyError(key, Quoted(out) + " 含有不是数字的字符");
    return std::nullopt;
}

// A number in the range; 3.0 and 3e0 are whole numbers as much as 3 is.
std::optional<Error> ReadWhole(const Value& item, std::string_view key, int low, int high, int& out)
{
    if (!item.is_number() || item.get<double>() != std::floor(item.get<double>()))
        return KeyError(key, "应为整数");
    const double n = item.get<double>();
    if (!(n >= low && n <= high)) {
        // Only a value near the range is written out: converting a huge one to an integer is
        // undefined.
        const std::string shown = std::fabs(n) < 1e15 ? std::to_string(static_cast<long long>(n)) : "这个数";
        return KeyError(key, shown + " 不在 " + std::to_string(low) + "–" + std::to_string(high) + " 之间");
    }
    out = static_cast<int>(n);
    return std::nullopt;
}

std::optional<Error> ReadNumbers(const Value& value, std::string_view key, int low, int high,
                                 std::set<int>& out)
{
    if (!value.is_array())
        return KeyError(key, "应为整数的数组，而不是" + TypeName(value));
    out.clear();
    for (const auto& item : value) {
        int n = 0;
        if (auto error = ReadWhole(item, key, low, high, n))
            return error;
        out.insert(n);
    }
    return std::nullopt;
}

std::optional<Error> ReadTexts(const Value& value, std::string_view key,
                               const std::function<bool(const std::string&)>& valid,
                               std::vector<std::string>& out)
{
    if (!value.is_array())
        return KeyError(key, "应为文本的数组，而不是" + TypeName(value));
    out.clear();
    for (const auto& item : value) {
        if (!item.is_string())
            return KeyError(key, "数组中应为文本，而不是" + TypeName(item));
        const auto& text = item.get_ref<const std::string&>();
        if (!valid(text))
            return KeyError(key, Quoted(text) + " 不是可选的值");
        out.push_back(text);
    }
    return std::nullopt;
}

template <std::size_t N> std::optional<Error> ReadRows(const Value& value, std::array<std::string, N>& rows)
{
    constexpr std::string_view key = "rows";
    if (!value.is_array() || value.size() != N)
        return KeyError(key, "应为 " + std::to_string(N) + " 个数字文本组成的数组");
    for (std::size_t i = 0; i < N; ++i) {
        if (auto error = ReadDigits(value[i], key, rows[i]))
            return error;
    }
    return std::nullopt;
}

// The keys every maker shares; the handlers read into settings captured by reference.
using Handler = std::function<std::optional<Error>(const Value&)>;

// The keys of each filter of the maker's table, but the banker keys every maker shares.
template <class Settings>
void AddFilterHandlers(std::map<std::string, Handler, std::less<>>& handlers, Settings& s,
                       const FilterTable<Settings>& table)
{
    for (const auto& filter : table) {
        std::visit(
            [&](const auto& member) {
                using M = std::decay_t<decltype(member)>;
                const std::string key(filter.key);
                const FilterFileForm& form = filter.file;
                if constexpr (std::is_same_v<M, std::set<int> Settings::*>) {
                    handlers[key] = [&s, member, key, form](const Value& v) {
                        return ReadNumbers(v, key, form.low, form.high, s.*member);
                    };
                } else if constexpr (std::is_same_v<M, std::vector<std::string> Settings::*>) {
                    handlers[key] = [&s, member, key, form](const Value& v) {
                        return ReadTexts(v, key, form.valid, s.*member);
                    };
                } else if constexpr (std::is_same_v<M, std::string Settings::*>) {
                    handlers[key] = [&s, member, key](const Value& v) { return ReadString(v, key, s.*member); };
                } else if constexpr (std::is_same_v<M, int Settings::*>) {
                    handlers[key] = [&s, member, key, form](const Value& v) {
                        if (!v.is_number())
                            return std::optional<Error>(KeyError(
                                key, "应为 " + std::to_string(form.low) + "–" + std::to_string(form.high) +
                                         " 的整数，而不是" + TypeName(v)));
                        return ReadWhole(v, key, form.low, form.high, s.*member);
                    };
                }
            },
            filter.member);
    }
}

// The keys of the filters whose values the table limits.
template <class Settings> void AddFilterLimits(KeyLimits& limits, const FilterTable<Settings>& table);

template <class Settings> std::map<std::string, Handler, std::less<>> SharedHandlers(Settings& s, int width)
{
    std::map<std::string, Handler, std::less<>> handlers;
    handlers["typed"] = [&s](const Value& v) {
        std::string typed;
        if (auto error = ReadString(v, "typed", typed))
            return error;
        s.typed = typed;
        return std::optional<Error>();
    };
    handlers["bankerDigits"] = [&s](const Value& v) {
        return ReadDigits(v, "bankerDigits", s.banker.digits);
    };
    handlers["bankerCounts"] = [&s, width](const Value& v) {
        return ReadNumbers(v, "bankerCounts", 0, width, s.banker.counts);
    };
    handlers["countMode"] = [&s](const Value& v) {
        std::string mode;
        if (auto error = ReadString(v, "countMode", mode))
            return error;
        if (mode == kCountModeDistinct)
            s.banker.countMode = CountMode::Distinct;
        else if (mode == kCountModeRepeated)
            s.banker.countMode = CountMode::Repeated;
        else
            return std::optional<Error>(
                KeyError("countMode", "应为 \"不计重\" 或 \"计重\"，而不是 " + Quoted(mode)));
        return std::optional<Error>();
    };
    handlers["groups"] = [&s](const Value& v) { return ReadString(v, "groups", s.banker.groups); };
    handlers["groupCounts"] = [&s](const Value& v) {
        return ReadNumbers(v, "groupCounts", 1, 8, s.banker.groupCounts);
    };
    handlers["rows"] = [&s](const Value& v) { return ReadRows(v, s.rows); };
    return handlers;
}

KeyLimit Values(std::size_t count)
{
    KeyLimit limit;
    limit.mostValues = count;
    return limit;
}

// The limits of the keys every maker of the width shares.
KeyLimits SharedLimits(int width)
{
    const std::size_t space = PowerOf(10, width);
    KeyLimit typed;
    typed.mostEntries = space;
    typed.space = space;
    // Every bet of the space on a line of its own, with room for "\r\n" and a blank.
    typed.mostTextBytes = space * static_cast<std::size_t>(width + 3);
    const auto w = static_cast<std::size_t>(width);
    return {
        {"typed", typed},
        {"rows", Values(w)},
        {"bankerCounts", Values(w + 1)},
        {"groupCounts", Values(8)},
        {"sums", Values(9 * w + 1)},
        {"spans", Values(10)},
        {"roads", Values(PowerOf(3, width))},
        {"size", Values(PowerOf(2, width))},
        {"parity", Values(PowerOf(2, width))},
        {"edge", Values(PowerOf(2, width))},
        {"refill", Values(64)},
    };
}

template <class Settings> void AddFilterLimits(KeyLimits& limits, const FilterTable<Settings>& table)
{
    for (const auto& filter : table) {
        if (filter.file.mostValues != 0)
            limits[std::string(filter.key)] = Values(filter.file.mostValues);
    }
}

// Runs the handler of every key of the document; they fill the settings they were made for.
std::optional<Error> ReadSettings(std::string_view text,
                                  const std::map<std::string, Handler, std::less<>>& handlers,
                                  const KeyLimits& limits)
{
    const auto document = ParseDocument(text, limits);
    if (!document.ok())
        return document.error();
    if (!document->is_object())
        return Error{std::string(kOneObject)};
    for (auto member = document->begin(); member != document->end(); ++member) {
        const auto handler = handlers.find(member.key());
        if (handler == handlers.end())
            return Error{"未知的键 " + Quoted(member.key())};
        if (auto error = handler->second(member.value()))
            return *error;
    }
    return std::nullopt;
}

Value Numbers(const std::set<int>& values)
{
    Value array = Value::array();
    for (const int v : values)
        array.push_back(v);
    return array;
}

template <class List> Value Texts(const List& values)
{
    Value array = Value::array();
    for (const auto& v : values)
        array.push_back(v);
    return array;
}

// A filter's key as the file holds it; a whole number only while it is on.
template <class Settings> void WriteFilter(Value& object, const Filter<Settings>& filter, const Settings& s)
{
    std::visit(
        [&](const auto& member) {
            using M = std::decay_t<decltype(member)>;
            const std::string key(filter.key);
            if constexpr (std::is_same_v<M, std::set<int> Settings::*>)
                object.emplace(key, Numbers(s.*member));
            else if constexpr (std::is_same_v<M, std::vector<std::string> Settings::*>)
                object.emplace(key, Texts(s.*member));
            else if constexpr (std::is_same_v<M, std::string Settings::*>)
                object.emplace(key, s.*member);
            else if constexpr (std::is_same_v<M, int Settings::*>) {
                if (s.*member != 0)
                    object.emplace(key, s.*member);
            }
        },
        filter.member);
}

// The filters' keys in the order files have always been written, a key of no filter written by
// other(key) in its place; a filter that the order does not name comes after them. The banker
// keys are written with the other shared keys.
template <class Settings>
void WriteFilters(Value& object, const Settings& s, std::initializer_list<std::string_view> order,
                  const std::function<void(std::string_view)>& other = {})
{
    const auto& table = FiltersOf(s);
    for (const auto key : order) {
        const auto filter = std::find_if(table.begin(), table.end(), [key](const auto& f) { return f.key == key; });
        if (filter != table.end())
            WriteFilter(object, *filter, s);
        else if (other)
            other(key);
    }
    for (const auto& filter : table) {
        const bool banker = std::holds_alternative<BankerPart>(filter.member);
        if (!banker && std::find(order.begin(), order.end(), filter.key) == order.end())
            WriteFilter(object, filter, s);
    }
}

template <class Settings> Value SharedMembers(const Settings& s)
{
    Value object = Value::object();
    object.emplace("rows", Texts(s.rows));
    if (s.typed)
        object.emplace("typed", *s.typed);
    object.emplace("bankerDigits", s.banker.digits);
    object.emplace("bankerCounts", Numbers(s.banker.counts));
    object.emplace(
        "countMode",
        std::string(s.banker.countMode == CountMode::Distinct ? kCountModeDistinct : kCountModeRepeated));
    object.emplace("groups", s.banker.groups);
    object.emplace("groupCounts", Numbers(s.banker.groupCounts));
    return object;
}


using RefillBoxes = std::map<std::string, RefillPositions, std::less<>>;

std::optional<Error> ReadRefill(const Value& value, const RefillBoxes& boxes, Refill& out)
{
    constexpr std::string_view key = "refill";
    if (!value.is_object())
        return KeyError(key, "应为从框的键到提取方式的对象，而不是" + TypeName(value));
    out.clear();
    for (auto member = value.begin(); member != value.end(); ++member) {
        const std::string& box = member.key();
        const Value& how = member.value();
        const std::string where = std::string(key) + "." + box;
        const auto allowed = boxes.find(box);
        if (allowed == boxes.end())
            return KeyError(key, Quoted(box) + " 不是提取能填的框");
        if (!how.is_object())
            return KeyError(where, "应为对象，而不是" + TypeName(how));
        RefillEntry entry;
        bool hasPeriods = false;
        for (auto part = how.begin(); part != how.end(); ++part) {
            const std::string& member = part.key();
            const Value& v = part.value();
            if (member == "periods") {
                if (!v.is_number())
                    return KeyError(where + ".periods", "应为整数，而不是" + TypeName(v));
                if (auto error = ReadWhole(v, where + ".periods", 0, kMostRefillPeriods, entry.periods))
                    return error;
                hasPeriods = true;
            } else if (member == "positions" && allowed->second != RefillPositions::None) {
                if (auto error = ReadString(v, where + ".positions", entry.positions))
                    return error;
                const bool valid = allowed->second == RefillPositions::Any
                                       ? entry.positions.empty() || PositionSet::parse(entry.positions).ok()
                                       : entry.positions == "1234" || entry.positions == "2345";
                if (!valid)
                    return KeyError(where + ".positions", Quoted(entry.positions) + " 不是可选的值");
            } else {
                return KeyError(where, "未知的成员 " + Quoted(member));
            }
        }
        if (!hasPeriods)
            return KeyError(where, "缺少 \"periods\"");
        out[box] = std::move(entry);
    }
    return std::nullopt;
}

// Written only when a box was extracted, so that other files stay as they were.
void WriteRefill(Value& object, const Refill& refill)
{
    if (refill.empty())
        return;
    Value boxes = Value::object();
    for (const auto& [box, entry] : refill) {
        Value how = Value::object();
        how.emplace("periods", entry.periods);
        if (!entry.positions.empty())
            how.emplace("positions", entry.positions);
        boxes.emplace(box, std::move(how));
    }
    object.emplace("refill", std::move(boxes));
}

// "refill": the boxes of the table that an extraction fills.
template <class Settings>
void AddRefillHandler(std::map<std::string, Handler, std::less<>>& handlers, Settings& s)
{
    RefillBoxes boxes;
    for (const auto& filter : FiltersOf(s)) {
        if (filter.refill.kind == RefillKind::Box)
            boxes[std::string(filter.key)] = filter.refill.positions;
    }
    handlers["refill"] = [&s, boxes = std::move(boxes)](const Value& v) { return ReadRefill(v, boxes, s.refill); };
}

// A settings file of a maker of digit rows: the shared keys, the table's, "refill" and any the maker
// adds (more(handlers)).
template <class Settings, class More>
Result<Settings> RowMakerFromJson(std::string_view text, int width, Settings& s, More more)
{
    auto handlers = SharedHandlers(s, width);
    AddFilterHandlers(handlers, s, FiltersOf(s));
    AddRefillHandler(handlers, s);
    more(handlers);
    auto limits = SharedLimits(width);
    AddFilterLimits(limits, FiltersOf(s));
    if (auto error = ReadSettings(text, handlers, limits))
        return *error;
    return s;
}

template <class Settings> Result<Settings> RowMakerFromJson(std::string_view text, int width)
{
    Settings s;
    return RowMakerFromJson(text, width, s, [](auto&) {});
}

// The shared keys, the filters' in the given order (other(object, key) writes a key of no filter)
// and "refill".
template <class Settings>
std::string RowMakerToJson(const Settings& s, std::initializer_list<std::string_view> order,
                           const std::function<void(Value&, std::string_view)>& other = {})
{
    auto object = SharedMembers(s);
    WriteFilters(object, s, order, [&](std::string_view key) {
        if (other)
            other(object, key);
    });
    WriteRefill(object, s.refill);
    return Write(object);
}

} // namespace

Result<TwoStarSettings> TwoStarSettingsFromJson(std::string_view text)
{
    return RowMakerFromJson<TwoStarSettings>(text, 2);
}

Result<ThreeStarSettings> ThreeStarSettingsFromJson(std::string_view text)
{
    return RowMakerFromJson<ThreeStarSettings>(text, 3);
}

Result<FourStarSettings> FourStarSettingsFromJson(std::string_view text)
{
    return RowMakerFromJson<FourStarSettings>(text, 4);
}

std::string TwoStarSettingsToJson(const TwoStarSettings& settings)
{
    return RowMakerToJson(settings, {"sums", "spans", "recent", "roads", "size", "parity", "edge", "compound"});
}

std::string ThreeStarSettingsToJson(const ThreeStarSettings& settings)
{
    return RowMakerToJson(settings, {"sums", "spans", "recent", "roads", "size", "parity", "edge", "compound",
                                     "combos", "broken", "shapes"});
}

std::string FourStarSettingsToJson(const FourStarSettings& settings)
{
    return RowMakerToJson(settings, {"sums", "spans", "recent", "size", "parity", "edge", "combos", "roadText"});
}

Result<GroupSelectSettings> GroupSelectSettingsFromJson(std::string_view text)
{
    GroupSelectSettings s;
    std::map<std::string, Handler, std::less<>> handlers;
    handlers["kinds"] = [&s](const Value& v) {
        std::vector<std::string> kinds;
        if (auto error = ReadTexts(
                v, "kinds", [](const std::string& kind) { return kind == kGroupThree || kind == kGroupSix; },
                kinds))
            return error;
        s.groupThree = s.groupSix = false;
        for (const auto& kind : kinds)
            (kind == kGroupThree ? s.groupThree : s.groupSix) = true;
        return std::optional<Error>();
    };
    handlers["rows"] = [&s](const Value& v) { return ReadDigits(v, "rows", s.digits); };
    handlers["bankerDigits"] = [&s](const Value& v) { return ReadDigits(v, "bankerDigits", s.banker.digits); };
    handlers["bankerCounts"] = [&s](const Value& v) {
        return ReadNumbers(v, "bankerCounts", 0, 3, s.banker.counts);
    };
    handlers["groups"] = [&s](const Value& v) { return ReadString(v, "groups", s.banker.groups); };
    handlers["groupCounts"] = [&s](const Value& v) {
        return ReadNumbers(v, "groupCounts", 1, 8, s.banker.groupCounts);
    };
    AddFilterHandlers(handlers, s, FiltersOf(s));
    KeyLimits limits{{"kinds", Values(2)}, {"bankerCounts", Values(4)}, {"groupCounts", Values(8)}};
    AddFilterLimits(limits, FiltersOf(s));
    if (auto error = ReadSettings(text, handlers, limits))
        return *error;
    return s;
}

std::string GroupSelectSettingsToJson(const GroupSelectSettings& s)
{
    Value object = Value::object();
    std::vector<std::string> kinds;
    if (s.groupThree)
        kinds.emplace_back(kGroupThree);
    if (s.groupSix)
        kinds.emplace_back(kGroupSix);
    object.emplace("kinds", Texts(kinds));
    object.emplace("rows", s.digits);
    object.emplace("bankerDigits", s.banker.digits);
    object.emplace("bankerCounts", Numbers(s.banker.counts));
    object.emplace("groups", s.banker.groups);
    object.emplace("groupCounts", Numbers(s.banker.groupCounts));
    WriteFilters(object, s, {"sums", "spans", "combos"});
    return Write(object);
}

Result<FiveStarSettings> FiveStarSettingsFromJson(std::string_view text)
{
    FiveStarSettings settings;
    return RowMakerFromJson(text, 5, settings, [&settings](auto& handlers) {
        handlers["latestDraw"] = [&settings](const Value& v) {
            return ReadDigits(v, "latestDraw", settings.latestDraw);
        };
    });
}

std::string FiveStarSettingsToJson(const FiveStarSettings& settings)
{
    return RowMakerToJson(settings,
                          {"sums", "spans", "recent", "combos", "roadText", "size", "parity", "edge", "fiveShapes",
                           "groupKinds", "repeat", "latestDraw", "pairSums", "pairDiffs"},
                          [&settings](Value& object, std::string_view key) {
                              if (key == "latestDraw")
                                  object.emplace("latestDraw", settings.latestDraw);
                          });
}

} // namespace qinglan::makers
