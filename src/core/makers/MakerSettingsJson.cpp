#include "MakerSettingsJson.h"

#include "JsonValue.h"
#include "MakerTests.h"
#include "model/DrawNumber.h"

#include "model/FiveStarAttributes.h"

#include <type_traits>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace qinglan::makers {

namespace {

using json::Value;

Error KeyError(std::string_view key, const std::string& what)
{
    return Error{"key \"" + std::string(key) + "\": " + what};
}

std::optional<Error> ReadString(const Value& value, std::string_view key, std::string& out)
{
    if (!value.isString())
        return KeyError(key, "expected a string, got " + std::string(value.typeName()));
    out = value.asString();
    return std::nullopt;
}

std::optional<Error> ReadDigits(const Value& value, std::string_view key, std::string& out)
{
    if (auto error = ReadString(value, key, out))
        return error;
    if (!IsDigitText(out) && !out.empty())
        return KeyError(key, "\"" + out + "\" holds a character that is no digit");
    return std::nullopt;
}

std::optional<Error> ReadNumbers(const Value& value, std::string_view key, int low, int high,
                                 std::set<int>& out)
{
    if (!value.isArray())
        return KeyError(key, "expected an array of whole numbers, got " + std::string(value.typeName()));
    out.clear();
    for (const auto& item : value.asArray()) {
        if (!item.isNumber() || item.asNumber() != std::floor(item.asNumber()))
            return KeyError(key, "expected whole numbers");
        const double n = item.asNumber();
        if (!(n >= low && n <= high)) {
            // Only a value near the range is written out: converting a huge one to an integer is
            // undefined.
            const std::string shown = std::fabs(n) < 1e15 ? std::to_string(static_cast<long long>(n)) : "a number";
            return KeyError(key, shown + " is out of range " + std::to_string(low) + "-" + std::to_string(high));
        }
        out.insert(static_cast<int>(n));
    }
    return std::nullopt;
}

std::optional<Error> ReadTexts(const Value& value, std::string_view key,
                               const std::function<bool(const std::string&)>& valid,
                               std::vector<std::string>& out)
{
    if (!value.isArray())
        return KeyError(key, "expected an array of strings, got " + std::string(value.typeName()));
    out.clear();
    for (const auto& item : value.asArray()) {
        if (!item.isString())
            return KeyError(key, "expected strings, got " + std::string(item.typeName()));
        if (!valid(item.asString()))
            return KeyError(key, "\"" + item.asString() + "\" is not one of the choices");
        out.push_back(item.asString());
    }
    return std::nullopt;
}

template <std::size_t N> std::optional<Error> ReadRows(const Value& value, std::array<std::string, N>& rows)
{
    constexpr std::string_view key = "rows";
    if (!value.isArray() || value.asArray().size() != N)
        return KeyError(key, "expected an array of " + std::to_string(N) + " digit strings");
    for (std::size_t i = 0; i < N; ++i) {
        if (auto error = ReadDigits(value.asArray()[i], key, rows[i]))
            return error;
    }
    return std::nullopt;
}

// The keys every maker shares; the handlers read into settings captured by reference.
using Handler = std::function<std::optional<Error>(const Value&)>;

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
                KeyError("countMode", "expected \"不计重\" or \"计重\", got \"" + mode + "\""));
        return std::optional<Error>();
    };
    handlers["groups"] = [&s](const Value& v) { return ReadString(v, "groups", s.banker.groups); };
    handlers["groupCounts"] = [&s](const Value& v) {
        return ReadNumbers(v, "groupCounts", 1, 8, s.banker.groupCounts);
    };
    handlers["sums"] = [&s, width](const Value& v) { return ReadNumbers(v, "sums", 0, 9 * width, s.sums); };
    handlers["spans"] = [&s](const Value& v) { return ReadNumbers(v, "spans", 0, 9, s.spans); };
    handlers["recent"] = [&s](const Value& v) { return ReadString(v, "recent", s.recent); };
    handlers["rows"] = [&s](const Value& v) { return ReadRows(v, s.rows); };
    // The five-star window holds its patterns in boxes, read by FiveStarSettingsFromJson.
    if constexpr (!std::is_same_v<Settings, FiveStarSettings>) {
        const auto patterns = [width](PatternKind kind) {
            return [kind, width](const std::string& text) { return IsPattern(kind, text, width); };
        };
        if constexpr (requires { s.roads; }) {
            handlers["roads"] = [&s, patterns](const Value& v) {
                return ReadTexts(v, "roads", patterns(PatternKind::Road), s.roads);
            };
        }
        handlers["size"] = [&s, patterns](const Value& v) {
            return ReadTexts(v, "size", patterns(PatternKind::Size), s.size);
        };
        handlers["parity"] = [&s, patterns](const Value& v) {
            return ReadTexts(v, "parity", patterns(PatternKind::Parity), s.parity);
        };
        handlers["edge"] = [&s, patterns](const Value& v) {
            return ReadTexts(v, "edge", patterns(PatternKind::Edge), s.edge);
        };
        if constexpr (requires { s.compound; })
            handlers["compound"] = [&s](const Value& v) { return ReadString(v, "compound", s.compound); };
    }
    return handlers;
}

// Runs the handler of every key of the document; they fill the settings they were made for.
std::optional<Error> ReadSettings(std::string_view text,
                                  const std::map<std::string, Handler, std::less<>>& handlers)
{
    const auto document = json::Parse(text);
    if (!document.ok())
        return document.error();
    if (!document->isObject())
        return Error{"the settings file must hold one JSON object"};
    for (const auto& [key, value] : document->asObject()) {
        const auto handler = handlers.find(key);
        if (handler == handlers.end())
            return Error{"unknown key \"" + key + "\""};
        if (auto error = handler->second(value))
            return *error;
    }
    return std::nullopt;
}

Value::Array Numbers(const std::set<int>& values)
{
    Value::Array array;
    for (const int v : values)
        array.emplace_back(v);
    return array;
}

Value::Array Texts(const std::vector<std::string>& values)
{
    Value::Array array;
    for (const auto& v : values)
        array.emplace_back(v);
    return array;
}

template <class Settings> Value::Object SharedMembers(const Settings& s)
{
    Value::Object object;
    Value::Array rows;
    for (const auto& row : s.rows)
        rows.emplace_back(row);
    object.emplace_back("rows", std::move(rows));
    if (s.typed)
        object.emplace_back("typed", *s.typed);
    object.emplace_back("bankerDigits", s.banker.digits);
    object.emplace_back("bankerCounts", Numbers(s.banker.counts));
    object.emplace_back(
        "countMode",
        std::string(s.banker.countMode == CountMode::Distinct ? kCountModeDistinct : kCountModeRepeated));
    object.emplace_back("groups", s.banker.groups);
    object.emplace_back("groupCounts", Numbers(s.banker.groupCounts));
    object.emplace_back("sums", Numbers(s.sums));
    object.emplace_back("spans", Numbers(s.spans));
    object.emplace_back("recent", s.recent);
    if constexpr (!std::is_same_v<Settings, FiveStarSettings>) {
        if constexpr (requires { s.roads; })
            object.emplace_back("roads", Texts(s.roads));
        object.emplace_back("size", Texts(s.size));
        object.emplace_back("parity", Texts(s.parity));
        object.emplace_back("edge", Texts(s.edge));
        if constexpr (requires { s.compound; })
            object.emplace_back("compound", s.compound);
    }
    return object;
}


// Which positions a refill entry may name: none (the box reads whole draws), any ascending set,
// or the four-star choice of 前四 / 后四.
enum class RefillPositions
{
    None,
    Any,
    FourDigits
};
using RefillBoxes = std::map<std::string, RefillPositions, std::less<>>;

std::optional<Error> ReadRefill(const Value& value, const RefillBoxes& boxes, Refill& out)
{
    constexpr std::string_view key = "refill";
    if (!value.isObject())
        return KeyError(key, "expected an object from a box's key to how it was filled, got " +
                                 std::string(value.typeName()));
    out.clear();
    for (const auto& [box, how] : value.asObject()) {
        const std::string where = std::string(key) + "." + box;
        const auto allowed = boxes.find(box);
        if (allowed == boxes.end())
            return KeyError(key, "\"" + box + "\" is no box that an extraction fills");
        if (!how.isObject())
            return KeyError(where, "expected an object, got " + std::string(how.typeName()));
        RefillEntry entry;
        bool hasPeriods = false;
        for (const auto& [member, v] : how.asObject()) {
            if (member == "periods") {
                std::set<int> one;
                Value::Array array;
                array.push_back(v);
                if (!v.isNumber())
                    return KeyError(where + ".periods", "expected a whole number, got " + std::string(v.typeName()));
                if (auto error = ReadNumbers(Value(std::move(array)), where + ".periods", 0, kMostRefillPeriods, one))
                    return error;
                entry.periods = *one.begin();
                hasPeriods = true;
            } else if (member == "positions" && allowed->second != RefillPositions::None) {
                if (auto error = ReadString(v, where + ".positions", entry.positions))
                    return error;
                const bool valid = allowed->second == RefillPositions::Any
                                       ? entry.positions.empty() || PositionSet::parse(entry.positions).ok()
                                       : entry.positions == "1234" || entry.positions == "2345";
                if (!valid)
                    return KeyError(where + ".positions", "\"" + entry.positions + "\" is not one of the choices");
            } else {
                return KeyError(where, "unknown member \"" + member + "\"");
            }
        }
        if (!hasPeriods)
            return KeyError(where, "needs \"periods\"");
        out[box] = std::move(entry);
    }
    return std::nullopt;
}

// Written only when a box was extracted, so that other files stay as they were.
void WriteRefill(Value::Object& object, const Refill& refill)
{
    if (refill.empty())
        return;
    Value::Object boxes;
    for (const auto& [box, entry] : refill) {
        Value::Object how;
        how.emplace_back("periods", entry.periods);
        if (!entry.positions.empty())
            how.emplace_back("positions", entry.positions);
        boxes.emplace_back(box, std::move(how));
    }
    object.emplace_back("refill", std::move(boxes));
}

template <class Settings>
void AddRefillHandler(std::map<std::string, Handler, std::less<>>& handlers, Settings& s, RefillBoxes boxes)
{
    handlers["refill"] = [&s, boxes = std::move(boxes)](const Value& v) { return ReadRefill(v, boxes, s.refill); };
}

} // namespace

Result<TwoStarSettings> TwoStarSettingsFromJson(std::string_view text)
{
    TwoStarSettings settings;
    auto handlers = SharedHandlers(settings, 2);
    AddRefillHandler(handlers, settings, {{"recent", RefillPositions::Any}});
    if (auto error = ReadSettings(text, handlers))
        return *error;
    return settings;
}

Result<ThreeStarSettings> ThreeStarSettingsFromJson(std::string_view text)
{
    ThreeStarSettings settings;
    auto handlers = SharedHandlers(settings, 3);
    AddRefillHandler(handlers, settings, {{"recent", RefillPositions::Any}});
    handlers["combos"] = [&settings](const Value& v) { return ReadString(v, "combos", settings.combos); };
    handlers["broken"] = [&settings](const Value& v) { return ReadString(v, "broken", settings.broken); };
    handlers["shapes"] = [&settings](const Value& v) {
        return ReadTexts(
            v, "shapes", [](const std::string& name) { return FindThreeStarShape(name) != nullptr; },
            settings.shapes);
    };
    if (auto error = ReadSettings(text, handlers))
        return *error;
    return settings;
}

std::string TwoStarSettingsToJson(const TwoStarSettings& settings)
{
    auto object = SharedMembers(settings);
    WriteRefill(object, settings.refill);
    return json::Write(Value(std::move(object)));
}

std::string ThreeStarSettingsToJson(const ThreeStarSettings& settings)
{
    auto object = SharedMembers(settings);
    object.emplace_back("combos", settings.combos);
    object.emplace_back("broken", settings.broken);
    object.emplace_back("shapes", Texts(settings.shapes));
    WriteRefill(object, settings.refill);
    return json::Write(Value(std::move(object)));
}

Result<FourStarSettings> FourStarSettingsFromJson(std::string_view text)
{
    FourStarSettings settings;
    auto handlers = SharedHandlers(settings, 4);
    AddRefillHandler(handlers, settings,
                     {{"roadText", RefillPositions::FourDigits}, {"recent", RefillPositions::FourDigits}});
    handlers["combos"] = [&settings](const Value& v) { return ReadString(v, "combos", settings.combos); };
    handlers["roadText"] = [&settings](const Value& v) { return ReadString(v, "roadText", settings.roadText); };
    if (auto error = ReadSettings(text, handlers))
        return *error;
    return settings;
}

std::string FourStarSettingsToJson(const FourStarSettings& settings)
{
    auto object = SharedMembers(settings);
    object.emplace_back("combos", settings.combos);
    object.emplace_back("roadText", settings.roadText);
    WriteRefill(object, settings.refill);
    return json::Write(Value(std::move(object)));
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
    handlers["sums"] = [&s](const Value& v) { return ReadNumbers(v, "sums", 1, 26, s.sums); };
    handlers["spans"] = [&s](const Value& v) { return ReadNumbers(v, "spans", 0, 9, s.spans); };
    handlers["combos"] = [&s](const Value& v) { return ReadString(v, "combos", s.combos); };
    if (auto error = ReadSettings(text, handlers))
        return *error;
    return s;
}

std::string GroupSelectSettingsToJson(const GroupSelectSettings& s)
{
    Value::Object object;
    std::vector<std::string> kinds;
    if (s.groupThree)
        kinds.emplace_back(kGroupThree);
    if (s.groupSix)
        kinds.emplace_back(kGroupSix);
    object.emplace_back("kinds", Texts(kinds));
    object.emplace_back("rows", s.digits);
    object.emplace_back("bankerDigits", s.banker.digits);
    object.emplace_back("bankerCounts", Numbers(s.banker.counts));
    object.emplace_back("groups", s.banker.groups);
    object.emplace_back("groupCounts", Numbers(s.banker.groupCounts));
    object.emplace_back("sums", Numbers(s.sums));
    object.emplace_back("spans", Numbers(s.spans));
    object.emplace_back("combos", s.combos);
    return json::Write(Value(std::move(object)));
}

Result<FiveStarSettings> FiveStarSettingsFromJson(std::string_view text)
{
    FiveStarSettings settings;
    auto handlers = SharedHandlers(settings, 5);
    RefillBoxes refillBoxes;
    for (const char* box : {"roadText", "size", "parity", "edge", "recent", "pairSums", "pairDiffs"})
        refillBoxes[box] = RefillPositions::None;
    AddRefillHandler(handlers, settings, std::move(refillBoxes));
    const auto box = [&handlers](const char* key, std::string& out) {
        handlers[key] = [key, &out](const Value& v) { return ReadString(v, key, out); };
    };
    box("combos", settings.combos);
    box("roadText", settings.roadText);
    box("size", settings.size);
    box("parity", settings.parity);
    box("edge", settings.edge);
    box("pairSums", settings.pairSums);
    box("pairDiffs", settings.pairDiffs);
    handlers["latestDraw"] = [&settings](const Value& v) { return ReadDigits(v, "latestDraw", settings.latestDraw); };
    handlers["fiveShapes"] = [&settings](const Value& v) {
        return ReadTexts(
            v, "fiveShapes",
            [](const std::string& name) {
                return std::any_of(kFiveStarShapes.begin(), kFiveStarShapes.end(),
                                   [&name](const auto& info) { return info.column == name; });
            },
            settings.fiveShapes);
    };
    handlers["groupKinds"] = [&settings](const Value& v) {
        return ReadTexts(
            v, "groupKinds",
            [](const std::string& name) {
                return std::find(kFiveStarGroupKinds.begin(), kFiveStarGroupKinds.end(), name) !=
                       kFiveStarGroupKinds.end();
            },
            settings.groupKinds);
    };
    handlers["repeat"] = [&settings](const Value& v) {
        std::set<int> one;
        if (!v.isNumber())
            return std::optional<Error>(KeyError("repeat", "expected a whole number 1-4, got " + std::string(v.typeName())));
        Value::Array array;
        array.push_back(v);
        if (auto error = ReadNumbers(Value(std::move(array)), "repeat", 1, 4, one))
            return error;
        settings.repeat = *one.begin();
        return std::optional<Error>();
    };
    if (auto error = ReadSettings(text, handlers))
        return *error;
    return settings;
}

std::string FiveStarSettingsToJson(const FiveStarSettings& settings)
{
    auto object = SharedMembers(settings);
    object.emplace_back("combos", settings.combos);
    object.emplace_back("roadText", settings.roadText);
    object.emplace_back("size", settings.size);
    object.emplace_back("parity", settings.parity);
    object.emplace_back("edge", settings.edge);
    object.emplace_back("fiveShapes", Texts(settings.fiveShapes));
    object.emplace_back("groupKinds", Texts(settings.groupKinds));
    if (settings.repeat != 0)
        object.emplace_back("repeat", settings.repeat);
    object.emplace_back("latestDraw", settings.latestDraw);
    object.emplace_back("pairSums", settings.pairSums);
    object.emplace_back("pairDiffs", settings.pairDiffs);
    WriteRefill(object, settings.refill);
    return json::Write(Value(std::move(object)));
}

} // namespace qinglan::makers
