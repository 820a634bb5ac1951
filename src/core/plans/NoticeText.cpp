#include "NoticeText.h"

#include "plans/PlanContent.h"

#include <algorithm>

namespace qinglan {

std::string NoticeCutNote(std::size_t shownBytes)
{
    return "公告过长，只显示了前 " + std::to_string(std::max<std::size_t>(shownBytes / 1024, 1)) + " KB。";
}

NoticeView ReadNotice(std::string_view start, bool longer, const CodePageDecoder& decode)
{
    if (start.size() > kNoticeMaxBytes) {
        start = start.substr(0, kNoticeMaxBytes);
        longer = true;
    }
    const RtfLimits limits{kPaneMaxChars, kPaneLineChars, kPaneMaxLines};
    auto read = ReadRtf(start, decode, limits);
    // A file that is no RTF is shown as plain text.
    RtfDocument document = read.ok() ? std::move(read.value()) : ReadPlainText(start, limits);
    NoticeView view;
    view.runs = std::move(document.runs);
    // A paragraph cut short is marked where it is cut; the note is for a notice whose end is not shown.
    if (document.stoppedAt)
        view.note = NoticeCutNote(*document.stoppedAt);
    else if (longer)
        view.note = NoticeCutNote(start.size());
    return view;
}

} // namespace qinglan
