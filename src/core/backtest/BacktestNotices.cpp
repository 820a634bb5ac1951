/*
 * Reads the extracted boxes out of a request's saved settings and turns them into the hint shown
 * beside the position choice and the warning about hindsight. NotesOf keeps the maker's filters
 * whose refill is a box over a text member, puts them in button order and pairs each with its
 * saved refill entry. ExtractionHint and HindsightNotice both build on ExtractedBoxNotes, which
 * parses the settings JSON afresh on every call.
 */
#include "Backtest.h"
#include "MakerAdapters.h"
#include "makers/MakerSettingsJson.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <variant>

namespace qinglan::backtest {

namespace {

using namespace makers;

// Where an extraction of the box read the draw, as the maker's extraction does it.
PositionSet ExtractionPositions(MakerKind kind, const RefillEntry& entry)
{
    // Uses the entry's saved positions when they parse, otherwise the kind's fallback; for
    // example, an unparsable entry on a two-star reads as 45.
    const auto either = [&entry](const char* fallback) {
        const auto parsed = PositionSet::parse(entry.positions);
        return parsed.ok() ? parsed.value() : PositionSet::parse(fallback).value();
    };
    switch (kind) {
    case MakerKind::TwoStar:
        return either("45");
    case MakerKind::ThreeStar:
        return either("345");
    case MakerKind::FourStar:
        // Four-star knows only two extraction places: 1234 as saved, and anything else reads as
        // 2345.
        return PositionSet::parse(entry.positions == "1234" ? "1234" : "2345").value();
    case MakerKind::FiveStar:
    case MakerKind::GroupSelect:
        break;
    }
    // Five-star and group select always report all five positions.
    return PositionSet::parse("12345").value();
}

template <class S> std::vector<ExtractedBoxNote> NotesOf(MakerKind kind, const Result<S>& loaded)
{
    std::vector<ExtractedBoxNote> notes;
    if (!loaded.ok())
        return notes;
    const S& s = *loaded;
    std::vector<const Filter<S>*> boxes;
    for (const auto& filter : FiltersOf(s)) {
        // Only box refills over a text member are kept, since the filled flag below reads that
        // text.
        if (filter.refill.kind == RefillKind::Box && std::holds_alternative<std::string S::*>(filter.member))
            boxes.push_back(&filter);
    }
    // In the order of the window's extraction buttons.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const auto* a, const auto* b) { return a->refill.place < b->refill.place; });
    for (const auto* box : boxes) {
        const auto entry = s.refill.find(box->key);
        // A box with no saved refill entry produces no note.
        if (entry == s.refill.end())
            continue;
        // A box counts as filled when its text still holds something after blanks are trimmed.
        notes.push_back({std::string(box->name), ExtractionPositions(kind, entry->second), entry->second.periods,
                         !TrimBlanks(s.*std::get<std::string S::*>(box->member)).empty()});
    }
    return notes;
}

// "后三", "五星" …, else the positions' own names: "万百个".
std::string PositionsName(const PositionSet& positions)
{
    const std::string text = positions.text();
    for (const auto& group : kNamedPositionGroups) {
        if (group.positions == text)
            return std::string(group.name);
    }
    std::string name;
    for (const char digit : text)
        name += kPositionNames[static_cast<std::size_t>(digit - '1')];
    return name;
}

} // namespace

std::vector<ExtractedBoxNote> ExtractedBoxNotes(const BacktestRequest& request)
{
    const auto& json = request.settingsJson;
    switch (request.kind) {
    case MakerKind::TwoStar:
        return NotesOf(request.kind, TwoStarSettingsFromJson(json));
    case MakerKind::ThreeStar:
        return NotesOf(request.kind, ThreeStarSettingsFromJson(json));
    case MakerKind::FourStar:
        return NotesOf(request.kind, FourStarSettingsFromJson(json));
    case MakerKind::FiveStar:
        return NotesOf(request.kind, FiveStarSettingsFromJson(json));
    case MakerKind::GroupSelect:
        // Group select settings have no extracted boxes to report.
        break;
    }
    return {};
}

std::string ExtractionHint(const BacktestRequest& request)
{
    std::string text;
    bool differs = false;
    for (const auto& note : ExtractedBoxNotes(request)) {
        text += text.empty() ? "提取：" : "；";
        text += note.filter + "取自" + PositionsName(note.positions) + "（" + std::to_string(note.periods) +
                " 期）";
        // One note whose positions differ from the tested positions is enough to add the closing
        // remark.
        differs = differs || note.positions != request.positions;
    }
    // The remark is skipped when the request has no positions to name.
    if (differs && request.positions.size() > 0)
        text += "。回测的位数是" + PositionsName(request.positions);
    return text;
}

std::optional<std::string> HindsightNotice(const BacktestRequest& request)
{
    // With 按期提取 on, each period extracts from its own older draws, so no warning is needed.
    if (request.refill)
        return std::nullopt;
    std::string boxes;
    const auto add = [&boxes](const std::string& name) { boxes += (boxes.empty() ? "" : "、") + name; };
    for (const auto& note : ExtractedBoxNotes(request)) {
        // Only boxes that were filled and read at least one period count; an empty box, or one
        // with 0 periods, held no draw.
        if (note.filled && note.periods > 0)
            add(note.filter);
    }
    // The five-star window reads 直落's latest draw from the newest stored draw.
    if (request.kind == MakerKind::FiveStar) {
        const auto loaded = FiveStarSettingsFromJson(request.settingsJson);
        // 重号 is added only when 直落 is on and a latest draw was saved.
        if (loaded.ok() && loaded->repeat != 0 && !TrimBlanks(loaded->latestDraw).empty())
            add("重号");
    }
    if (boxes.empty())
        return std::nullopt;
    return "按期提取已关闭：" + boxes + "取自被测的期，结果含事后信息";
}

} // namespace qinglan::backtest
