#include "PlanConversion.h"

#include "text/StringBulider.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qinglan {
namespace {

constexpr std::string_view kWaitingMark = "等待中...(";
constexpr std::string_view kOpenMark = "【";
constexpr std::string_view kCloseMark = "】";

// A plan text is short; a number text that would expand beyond this many bets is not a plan but
// garbage, and refusing it keeps a stray paste from exhausting memory.
constexpr std::int64_t kMaxProducedBets = 1'000'000;

enum class Rule
{
    AnyDigitInText,   // 胆码: some digit of the candidate occurs in the number text
    NoDigitInText,    // 杀N码
    SumTailNotInText, // 杀合尾
    SpanDiffers,      // 杀跨度
    Grid,             // 单式: the "*" groups of the number text, one per place
    Multiple,         // 复式: the number text's characters in every place
    RoadNotInText,    // 杀012路
    ClassGrid,        // 杀边中, 杀大小, 杀奇偶
    PairsNotBoth,     // 杀二码组合
    BrokenGroups,     // 杀断组
    ContainsText,     // 五星1胆
    ContainsPicked,   // 五星2胆 … 五星4胆: chosen characters of the number text
};

struct KindRule
{
    PlanKind name;
    Rule rule;
};

// The four tables of plan kinds, in the order KnownPlanKinds reports them.
constexpr std::array kKindRules = {
    KindRule{{"二星", "2胆码"}, Rule::AnyDigitInText},
    KindRule{{"二星", "3胆码"}, Rule::AnyDigitInText},
    KindRule{{"二星", "4胆码"}, Rule::AnyDigitInText},
    KindRule{{"二星", "5胆码"}, Rule::AnyDigitInText},
    KindRule{{"二星", "杀1码"}, Rule::NoDigitInText},
    KindRule{{"二星", "杀2码"}, Rule::NoDigitInText},
    KindRule{{"二星", "杀3码"}, Rule::NoDigitInText},
    KindRule{{"二星", "杀4码"}, Rule::NoDigitInText},
    KindRule{{"二星", "杀合尾"}, Rule::SumTailNotInText},
    KindRule{{"二星", "杀跨度"}, Rule::SpanDiffers},
    KindRule{{"二星", "单式6x6"}, Rule::Grid},
    KindRule{{"二星", "单式7x7"}, Rule::Grid},
    KindRule{{"二星", "单式8x8"}, Rule::Grid},
    KindRule{{"二星", "单式9x9"}, Rule::Grid},
    KindRule{{"二星", "复式6码"}, Rule::Multiple},
    KindRule{{"二星", "复式7码"}, Rule::Multiple},
    KindRule{{"二星", "复式8码"}, Rule::Multiple},
    KindRule{{"二星", "复式9码"}, Rule::Multiple},
    KindRule{{"二星", "杀012路"}, Rule::RoadNotInText},
    KindRule{{"二星", "杀边中"}, Rule::ClassGrid},
    KindRule{{"二星", "杀大小"}, Rule::ClassGrid},
    KindRule{{"二星", "杀奇偶"}, Rule::ClassGrid},

    KindRule{{"三星", "单式7x7x7"}, Rule::Grid},
    KindRule{{"三星", "单式8x8x8"}, Rule::Grid},
    KindRule{{"三星", "单式9x9x9"}, Rule::Grid},
    KindRule{{"三星", "复式7码"}, Rule::Multiple},
    KindRule{{"三星", "复式8码"}, Rule::Multiple},
    KindRule{{"三星", "复式9码"}, Rule::Multiple},
    KindRule{{"三星", "杀1码"}, Rule::NoDigitInText},
    KindRule{{"三星", "杀2码"}, Rule::NoDigitInText},
    KindRule{{"三星", "杀3码"}, Rule::NoDigitInText},
    KindRule{{"三星", "1胆码"}, Rule::AnyDigitInText},
    KindRule{{"三星", "2胆码"}, Rule::AnyDigitInText},
    KindRule{{"三星", "3胆码"}, Rule::AnyDigitInText},
    KindRule{{"三星", "4胆码"}, Rule::AnyDigitInText},
    KindRule{{"三星", "杀合尾"}, Rule::SumTailNotInText},
    KindRule{{"三星", "杀跨度"}, Rule::SpanDiffers},
    KindRule{{"三星", "杀二码组合"}, Rule::PairsNotBoth},
    KindRule{{"三星", "杀断组"}, Rule::BrokenGroups},
    KindRule{{"三星", "杀012路"}, Rule::RoadNotInText},
    KindRule{{"三星", "杀边中"}, Rule::ClassGrid},
    KindRule{{"三星", "杀大小"}, Rule::ClassGrid},
    KindRule{{"三星", "杀奇偶"}, Rule::ClassGrid},

    KindRule{{"四星", "单式8x8x8x8"}, Rule::Grid},
    KindRule{{"四星", "单式9x9x9x9"}, Rule::Grid},
    KindRule{{"四星", "复式8码"}, Rule::Multiple},
    KindRule{{"四星", "复式9码"}, Rule::Multiple},
    KindRule{{"四星", "杀边中"}, Rule::ClassGrid},
    KindRule{{"四星", "杀大小"}, Rule::ClassGrid},
    KindRule{{"四星", "杀奇偶"}, Rule::ClassGrid},
    KindRule{{"四星", "杀二码组合"}, Rule::PairsNotBoth},
    KindRule{{"四星", "杀合尾"}, Rule::SumTailNotInText},
    KindRule{{"四星", "杀跨度"}, Rule::SpanDiffers},

    KindRule{{"五星", "五星1胆"}, Rule::ContainsText},
    KindRule{{"五星", "五星2胆"}, Rule::ContainsPicked},
    KindRule{{"五星", "五星3胆"}, Rule::ContainsPicked},
    KindRule{{"五星", "五星4胆"}, Rule::ContainsPicked},
    KindRule{{"五星", "杀二码组合"}, Rule::PairsNotBoth},
    KindRule{{"五星", "杀合尾"}, Rule::SumTailNotInText},
    KindRule{{"五星", "杀跨度"}, Rule::SpanDiffers},
};

struct PlayClass
{
    std::string_view name;
    int width; // digits of every bet
};

constexpr std::array<PlayClass, 4> kPlayClasses = {{{"二星", 2}, {"三星", 3}, {"四星", 4}, {"五星", 5}}};

constexpr int Pow10(int n)
{
    int value = 1;
    for (int i = 0; i < n; ++i)
        value *= 10;
    return value;
}

// A message quotes what it complains about, cut short: a box that quotes a whole megabyte takes
// longer to show than to read.
constexpr std::size_t kQuotedChars = 40;

std::string Quoted(std::string_view text)
{
    return "“" + ElideForDisplay(text, kQuotedChars) + "”";
}

// Bit d set when the digit character d occurs in the text. Bytes of multi-byte UTF-8 characters
// are never ASCII digits, so the text can be scanned byte by byte.
unsigned DigitMask(std::string_view text)
{
    unsigned mask = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            mask |= 1U << (c - '0');
    }
    return mask;
}

// The characters of a text, each as the UTF-8 bytes it occupies.
std::vector<std::string_view> Characters(std::string_view text)
{
    std::vector<std::string_view> characters;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        NextCodePoint(text, pos);
        characters.push_back(text.substr(start, pos - start));
    }
    return characters;
}

// Pieces of the text between separators; an empty text has no pieces at all, so that an empty
// number text reads as "no groups" rather than as one empty group.
std::vector<std::string_view> Pieces(std::string_view text, std::string_view separator)
{
    if (text.empty())
        return {};
    return Split(text, separator);
}

// The first pieces of the text, at most `count` of them, as Pieces gives them: a text of millions
// of separators is not split further than a kind reads.
std::vector<std::string_view> FirstPieces(std::string_view text, std::string_view separator,
                                          std::size_t count)
{
    std::vector<std::string_view> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    while (pieces.size() < count) {
        const auto hit = text.find(separator, start);
        if (hit == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    return pieces;
}

// The first `count` pieces of the text between separators, or an error that says how many the kind
// needs ("需要 3 组以“*”分隔的号码…只有 2 组").
Result<std::vector<std::string_view>> TakePieces(std::string_view kind, std::string_view text, std::size_t count,
                                                 std::string_view separator, std::string_view unit,
                                                 std::string_view what)
{
    auto pieces = FirstPieces(text, separator, count);
    if (pieces.size() < count) {
        return Error{Quoted(kind) + "需要 " + std::to_string(count) + " " + std::string(unit) + "以“" +
                     std::string(separator) + "”分隔的" + std::string(what) + "，号码文本" + Quoted(text) + "只有 " +
                     std::to_string(pieces.size()) + " " + std::string(unit)};
    }
    return pieces;
}

Result<std::vector<std::string_view>> TakeGroups(std::string_view kind, std::string_view text,
                                                 std::size_t count)
{
    return TakePieces(kind, text, count, "*", "组", "号码");
}

Result<std::vector<std::string_view>> TakeParts(std::string_view kind, std::string_view text,
                                                std::size_t count)
{
    return TakePieces(kind, text, count, ",", "个", "部分");
}

// One candidate number, kept both as digit values and as its text with leading zeros.
template <int Width> struct Candidate
{
    std::array<int, Width> digit{};
    std::array<char, Width> text{};

    unsigned Mask() const
    {
        unsigned mask = 0;
        for (const int d : digit)
            mask |= 1U << d;
        return mask;
    }
    int SumTail() const
    {
        int sum = 0;
        for (const int d : digit)
            sum += d;
        return sum % 10;
    }
    int Span() const
    {
        const auto [low, high] = std::minmax_element(digit.begin(), digit.end());
        return *high - *low;
    }
    // The digits' remainders by 3 read as a number in base 3, first digit highest.
    int Road() const
    {
        int road = 0;
        for (const int d : digit)
            road = road * 3 + d % 3;
        return road;
    }
    std::string_view Text() const { return {text.data(), text.size()}; }
};

// Runs over every number of the width in ascending order and writes those the test keeps,
// separated by single blanks, into one buffer reserved for the largest possible result.
template <int Width, class Keep> std::string KeepCandidates(Keep keep)
{
    constexpr int count = Pow10(Width);
    StringBulider out;
    // One more than the largest result: an append that exactly fills the buffer would grow it.
    out.SetCapacity(count * (Width + 1) + 1);

    Candidate<Width> candidate;
    candidate.text.fill('0');
    std::array<char, Width + 1> item{};
    item[0] = ' ';
    for (int n = 0; n < count; ++n) {
        if (keep(candidate)) {
            std::copy(candidate.text.begin(), candidate.text.end(), item.begin() + 1);
            const bool first = out.Length() == 0;
            out.Append(std::string_view(item.data() + (first ? 1 : 0), item.size() - (first ? 1 : 0)));
        }
        for (int place = Width - 1; place >= 0; --place) {
            if (candidate.digit[place] != 9) {
                ++candidate.digit[place];
                ++candidate.text[place];
                break;
            }
            candidate.digit[place] = 0;
            candidate.text[place] = '0';
        }
    }
    return out.ToString();
}

std::string TooManyBetsMessage()
{
    return "号码文本会产生超过 " + std::to_string(kMaxProducedBets) + " 注，无法转换";
}

// How many bets one character per place gives, counted from the places' character counts alone,
// before any place is read into characters; a count over kMaxProducedBets ends at
// kMaxProducedBets + 1.
std::int64_t CombinationCount(std::span<const std::string_view> placeTexts)
{
    std::int64_t count = 1;
    for (const auto text : placeTexts) {
        // A place of more characters than the limit ends the count at once: one character more
        // than kMaxProducedBets is enough to know.
        std::int64_t characters = 0;
        for (std::size_t pos = 0; pos < text.size() && characters <= kMaxProducedBets; ++characters)
            NextCodePoint(text, pos);
        count *= characters;
        if (count > kMaxProducedBets)
            return kMaxProducedBets + 1;
        if (count == 0)
            return 0;
    }
    return count;
}

// Every combination of one character per place, first place outermost, in the order the
// characters stand in their groups. Places may share one list of characters.
std::string ProduceCombinations(std::span<const std::vector<std::string_view>* const> places)
{
    std::int64_t count = 1;
    for (const auto* place : places)
        count *= static_cast<std::int64_t>(place->size());
    if (count == 0)
        return std::string();

    // Every character of a place stands in count / size bets: that fixes the exact result size.
    std::int64_t bytes = count - 1; // blanks between the bets
    for (const auto* place : places) {
        std::int64_t placeBytes = 0;
        for (const auto character : *place)
            placeBytes += static_cast<std::int64_t>(character.size());
        bytes += placeBytes * (count / static_cast<std::int64_t>(place->size()));
    }
    StringBulider out;
    out.SetCapacity(static_cast<std::int32_t>(bytes + 1));

    std::vector<std::size_t> index(places.size(), 0);
    for (std::int64_t n = 0; n < count; ++n) {
        if (n != 0)
            out.Append(' ');
        for (std::size_t place = 0; place < places.size(); ++place)
            out.Append((*places[place])[index[place]]);
        for (std::size_t place = places.size(); place-- > 0;) {
            if (++index[place] < places[place]->size())
                break;
            index[place] = 0;
        }
    }
    return out.ToString();
}

// The single digits a five-star banker kind reads from the number text: the first character and the last for
// 五星2胆, the first two and the last for 五星3胆, the first four for 五星4胆.
Result<unsigned> PickedBankers(std::string_view kind, std::string_view text)
{
    const auto characters = Characters(text);
    const bool four = kind == "五星4胆";
    const std::size_t needed = four ? 4 : kind == "五星3胆" ? 2 : 1;
    if (characters.size() < needed) {
        return Error{Quoted(kind) + "需要号码文本至少有 " + std::to_string(needed) + " 个字符，" +
                     Quoted(text) + "只有 " + std::to_string(characters.size()) + " 个"};
    }
    std::vector<std::string_view> picked(characters.begin(),
                                         characters.begin() + static_cast<std::ptrdiff_t>(needed));
    if (!four)
        picked.push_back(characters.back());
    unsigned mask = 0;
    for (const auto character : picked)
        mask |= DigitMask(character);
    return mask;
}

// The pairs of 杀二码组合 as digit masks. A pair with a character that is no digit can never be
// contained in a number and is left out.
Result<std::vector<unsigned>> KillPairs(std::string_view kind, int width, std::string_view text)
{
    std::vector<std::string_view> pairs;
    if (width == 5) {
        pairs.push_back(text); // its first two characters form the one pair
    } else if (width == 4) {
        auto parts = TakeParts(kind, text, 2);
        if (!parts.ok())
            return parts.error();
        pairs = std::move(parts).value();
    } else {
        pairs = Pieces(text, ","); // every part; an empty text kills nothing
    }

    std::vector<unsigned> masks;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto characters = Characters(pairs[i]);
        if (characters.size() < 2) {
            const std::string which = width == 5 ? "号码文本" : "第 " + std::to_string(i + 1) + " 部分";
            return Error{Quoted(kind) + "的" + which + Quoted(pairs[i]) + "不足两个字符"};
        }
        const unsigned first = DigitMask(characters[0]);
        const unsigned second = DigitMask(characters[1]);
        if (first != 0 && second != 0)
            masks.push_back(first | second);
    }
    return masks;
}

// 杀边中, 杀大小, 杀奇偶: one grid of "*" groups per pattern; four-star plans send two patterns
// separated by ",".
Result<std::vector<std::array<unsigned, 5>>> ClassPatterns(std::string_view kind, int width,
                                                           std::string_view text)
{
    std::vector<std::string_view> patternTexts;
    if (width == 4) {
        auto parts = TakeParts(kind, text, 2);
        if (!parts.ok())
            return parts.error();
        patternTexts = std::move(parts).value();
    } else {
        patternTexts.push_back(text);
    }
    std::vector<std::array<unsigned, 5>> patterns;
    for (const auto patternText : patternTexts) {
        const auto groups = TakeGroups(kind, patternText, static_cast<std::size_t>(width));
        if (!groups.ok())
            return groups.error();
        std::array<unsigned, 5> masks{};
        for (int place = 0; place < width; ++place)
            masks[static_cast<std::size_t>(place)] =
                DigitMask(groups.value()[static_cast<std::size_t>(place)]);
        patterns.push_back(masks);
    }
    return patterns;
}

// A span is one digit, so its decimal text equals the number text only when that is one digit.
int KilledSpan(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return text[0] - '0';
    return -1;
}

template <int Width> Result<std::string> Filter(Rule rule, std::string_view kind, std::string_view text)
{
    using Number = Candidate<Width>;
    const unsigned textMask = DigitMask(text);
    switch (rule) {
    case Rule::AnyDigitInText:
        return KeepCandidates<Width>([&](const Number& n) { return (n.Mask() & textMask) != 0; });
    case Rule::NoDigitInText:
        return KeepCandidates<Width>([&](const Number& n) { return (n.Mask() & textMask) == 0; });
    case Rule::SumTailNotInText:
        return KeepCandidates<Width>([&](const Number& n) { return ((textMask >> n.SumTail()) & 1U) == 0; });
    case Rule::SpanDiffers: {
        const int killed = KilledSpan(text);
        return KeepCandidates<Width>([&](const Number& n) { return n.Span() != killed; });
    }
    case Rule::RoadNotInText: {
        // Every road pattern of the width, looked up in the number text once.
        constexpr int patterns = Width == 2 ? 9 : Width == 3 ? 27 : Width == 4 ? 81 : 243;
        std::array<bool, patterns> killed{};
        for (int code = 0; code < patterns; ++code) {
            std::string pattern(Width, '0');
            for (int place = Width - 1, rest = code; place >= 0; --place, rest /= 3)
                pattern[static_cast<std::size_t>(place)] = static_cast<char>('0' + rest % 3);
            killed[static_cast<std::size_t>(code)] = text.find(pattern) != std::string_view::npos;
        }
        return KeepCandidates<Width>(
            [&](const Number& n) { return !killed[static_cast<std::size_t>(n.Road())]; });
    }
    case Rule::ClassGrid: {
        const auto patterns = ClassPatterns(kind, Width, text);
        if (!patterns.ok())
            return patterns.error();
        return KeepCandidates<Width>([&](const Number& n) {
            for (const auto& masks : patterns.value()) {
                bool inEveryGroup = true;
                for (int place = 0; place < Width; ++place)
                    inEveryGroup = inEveryGroup && ((masks[place] >> n.digit[place]) & 1U) != 0;
                if (inEveryGroup)
                    return false;
            }
            return true;
        });
    }
    case Rule::PairsNotBoth: {
        const auto pairs = KillPairs(kind, Width, text);
        if (!pairs.ok())
            return pairs.error();
        return KeepCandidates<Width>([&](const Number& n) {
            const unsigned mask = n.Mask();
            return std::none_of(pairs->begin(), pairs->end(),
                                [mask](unsigned pair) { return (mask & pair) == pair; });
        });
    }
    case Rule::BrokenGroups: {
        const auto groups = TakeGroups(kind, text, 3);
        if (!groups.ok())
            return groups.error();
        std::array<unsigned, 3> masks{};
        for (std::size_t i = 0; i < masks.size(); ++i)
            masks[i] = DigitMask(groups.value()[i]);
        return KeepCandidates<Width>([&](const Number& n) {
            const unsigned mask = n.Mask();
            return !std::all_of(masks.begin(), masks.end(),
                                [mask](unsigned group) { return (mask & group) != 0; });
        });
    }
    case Rule::ContainsText:
        if (text.empty())
            return KeepCandidates<Width>([](const Number&) { return true; });
        if (text.size() == 1)
            return KeepCandidates<Width>([&](const Number& n) { return (n.Mask() & textMask) != 0; });
        return KeepCandidates<Width>(
            [&](const Number& n) { return n.Text().find(text) != std::string_view::npos; });
    case Rule::ContainsPicked: {
        const auto picked = PickedBankers(kind, text);
        if (!picked.ok())
            return picked.error();
        const unsigned pickedMask = picked.value();
        return KeepCandidates<Width>([&](const Number& n) { return (n.Mask() & pickedMask) != 0; });
    }
    case Rule::Grid:
    case Rule::Multiple:
        break;
    }
    return std::string();
}

// The text of each place of a grid or a multiple.
Result<std::vector<std::string_view>> PlaceTexts(Rule rule, std::string_view kind, int width, std::string_view text)
{
    if (rule == Rule::Multiple)
        return std::vector<std::string_view>(static_cast<std::size_t>(width), text);
    return TakeGroups(kind, text, static_cast<std::size_t>(width));
}

Result<std::string> Produce(Rule rule, std::string_view kind, int width, std::string_view text)
{
    // The bets are counted before anything is built: a number text of megabytes is refused
    // having been read once, never copied per place.
    auto texts = PlaceTexts(rule, kind, width, text);
    if (!texts.ok())
        return texts.error();
    const std::vector<std::string_view> placeTexts = std::move(texts).value();
    if (CombinationCount(placeTexts) > kMaxProducedBets)
        return Error{TooManyBetsMessage()};

    // A multiple reads the same characters in every place: one list serves them all.
    std::vector<std::vector<std::string_view>> characters;
    characters.reserve(placeTexts.size());
    std::vector<const std::vector<std::string_view>*> places;
    for (const auto placeText : placeTexts) {
        if (rule != Rule::Multiple || characters.empty())
            characters.push_back(Characters(placeText));
        places.push_back(&characters.back());
    }
    return ProduceCombinations(places);
}

} // namespace

const std::vector<PlanKind>& KnownPlanKinds()
{
    static const std::vector<PlanKind> kinds = [] {
        std::vector<PlanKind> all;
        for (const auto& entry : kKindRules)
            all.push_back(entry.name);
        return all;
    }();
    return kinds;
}

Result<std::string> ExtractWaitingNumbers(std::string_view paneText)
{
    // Splitting at LF also splits CR LF; a CR left at a line's end lies after the "】". The lines
    // are taken one at a time: a pane of millions of short lines is not split up front.
    for (std::size_t from = 0; from <= paneText.size();) {
        const auto end = std::min(paneText.find('\n', from), paneText.size());
        const auto line = paneText.substr(from, end - from);
        from = end + 1;
        if (line.find(kWaitingMark) == std::string_view::npos)
            continue;
        const auto open = line.rfind(kOpenMark);
        if (open == std::string_view::npos)
            return Error{"等待开奖的一行没有“【”，找不到要转换的号码"};
        const auto start = open + kOpenMark.size();
        const auto close = line.find(kCloseMark, start);
        if (close == std::string_view::npos)
            return Error{"等待开奖的一行在最后一个“【”之后没有“】”，号码不完整"};
        return std::string(line.substr(start, close - start));
    }
    return Error{std::string(kNoWaitingPlanMessage)};
}

namespace {

struct FoundRule
{
    Rule rule;
    std::string_view kind;
    int width;
};

// The rule of a play name: none for a class or kind the conversion does not know; an error for a
// known class with fewer than three fields.
Result<std::optional<FoundRule>> FindRule(std::string_view playName)
{
    const auto fields = Split(playName, "_");
    const auto playClass = std::find_if(kPlayClasses.begin(), kPlayClasses.end(),
                                        [&](const PlayClass& known) { return known.name == fields[0]; });
    if (playClass == kPlayClasses.end())
        return std::optional<FoundRule>();
    if (fields.size() < 3) {
        return Error{"玩法名称" + Quoted(playName) + "不完整：应为 类别_位置_类型_期数_数量，至少要有前三段"};
    }
    const std::string_view kind = fields[2];
    const auto entry = std::find_if(kKindRules.begin(), kKindRules.end(), [&](const KindRule& known) {
        return known.name.playClass == playClass->name && known.name.kind == kind;
    });
    if (entry == kKindRules.end())
        return std::optional<FoundRule>();
    // The kind points into playName, which the caller holds.
    return std::optional<FoundRule>(FoundRule{entry->rule, kind, playClass->width});
}

} // namespace

std::int64_t PlanBetsAtMost(std::string_view playName, std::string_view numberText)
{
    const auto found = FindRule(playName);
    if (!found.ok() || !found.value())
        return 0;
    const FoundRule& rule = *found.value();
    if (rule.rule != Rule::Grid && rule.rule != Rule::Multiple)
        return Pow10(rule.width);
    const auto places = PlaceTexts(rule.rule, rule.kind, rule.width, numberText);
    return places.ok() ? CombinationCount(places.value()) : 0;
}

std::int64_t BetListCount(std::string_view bets)
{
    return bets.empty() ? 0 : 1 + static_cast<std::int64_t>(std::count(bets.begin(), bets.end(), ' '));
}

Result<std::string> ConvertPlanToBets(std::string_view playName, std::string_view numberText)
{
    const auto found = FindRule(playName);
    if (!found.ok())
        return found.error();
    if (!found.value())
        return std::string();
    const auto [rule, kind, width] = *found.value();
    if (rule == Rule::Grid || rule == Rule::Multiple)
        return Produce(rule, kind, width, numberText);
    switch (width) {
    case 2:
        return Filter<2>(rule, kind, numberText);
    case 3:
        return Filter<3>(rule, kind, numberText);
    case 4:
        return Filter<4>(rule, kind, numberText);
    default:
        return Filter<5>(rule, kind, numberText);
    }
}

} // namespace qinglan
