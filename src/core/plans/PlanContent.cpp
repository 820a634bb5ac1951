/*
 * Turns a plan server's reply into what the content pane shows, and judges that text.
 * ContentRouteOf picks a route from the plan source and list mode, and PlanTextFromReply uses that
 * route to cut the plan text out of the HTTP reply and turn "<p>" and "<br>" into CR LF breaks.
 * PaneDisplayText bounds how much of the text the pane lays out. PaneBetCount and the labels count
 * its blank-separated numbers. PlanRefresh::contentShown keeps the size and hash of the last long
 * text so a refresh stops only on a text it has not seen. CleanIntersectionSelection normalises a
 * selection and checks it with PaneBetCount.
 */
#include "PlanContent.h"

#include "plans/PlanGrid.h"
#include "plans/PlanReplies.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

#include <algorithm>
#include <functional>

namespace qinglan {
namespace {

constexpr std::string_view kBodyOpen = "<body>";
constexpr std::string_view kBodyClose = "</body>";
constexpr std::string_view kWelcomeMark = "欢迎参考";
constexpr std::string_view kWelcomeStart = "欢迎参考：<p>";
constexpr std::string_view kLoginFirst = "请登录再查看计划";
constexpr std::string_view kLoginLine = "登录再查看计划";

const Error kMalformed{"服务器返回的计划页面格式不正确，找不到计划内容"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A page with "<body>" and the welcome mark must also hold the welcome start and a later
// "</body>", or it is an error. A login notice is cut down to the line that holds it, split at CR
// LF. Any other reply passes through whole.
Result<std::string> OwnPlanText(std::string_view reply)
{
    if (Contains(reply, kBodyOpen) && Contains(reply, kWelcomeMark)) {
        const auto open = reply.find(kWelcomeStart);
        if (open == std::string_view::npos)
            return kMalformed;
        const auto start = open + kWelcomeStart.size();
        const auto close = reply.find(kBodyClose, start);
        if (close == std::string_view::npos)
            return kMalformed;
        return std::string(reply.substr(start, close - start));
    }
    if (Contains(reply, kLoginFirst)) {
        for (const auto line : Split(reply, "\r\n")) {
            if (Contains(line, kLoginLine))
                return std::string(line);
        }
    }
    return std::string(reply);
}

// The text between the first "<body>" and the first "</body>" after it. Either tag missing is an
// error.
Result<std::string> SecondPlanText(std::string_view reply)
{
    const auto open = reply.find(kBodyOpen);
    if (open == std::string_view::npos)
        return kMalformed;
    const auto start = open + kBodyOpen.size();
    const auto close = reply.find(kBodyClose, start);
    if (close == std::string_view::npos)
        return kMalformed;
    return std::string(reply.substr(start, close - start));
}

} // namespace

// Gift always takes the gift page, whatever the mode.
ContentRoute ContentRouteOf(PlanSource source, ListMode mode)
{
    const bool playRanking = mode == ListMode::PlayRanking;
    switch (source) {
    case PlanSource::Ranked1: return playRanking ? ContentRoute::OwnPlanPage : ContentRoute::OwnContentAddress;
    case PlanSource::Ranked2: return playRanking ? ContentRoute::SecondPlayContent : ContentRoute::SecondListContent;
    case PlanSource::Gift: break;
    }
    return ContentRoute::GiftPage;
}

bool ConversionAllowed(PlanSource source, ListMode mode)
{
    return source != PlanSource::Gift && mode == ListMode::PlayRanking;
}

// The waiting line and the label name the plan as its grid cell does: a server's name of megabytes
// would otherwise be laid out whole.
std::string WaitingText(std::string_view cellText)
{
    return "正在获取［" + ElideForDisplay(cellText, kCellTextChars) + "］计划，请稍候...";
}

std::string RefreshFailureNote(std::string_view description)
{
    return "刷新计划未成功：" + std::string(description) + "\r\n稍后将自动重试。";
}

std::string CurrentPlanLabel(PlanSource source, std::string_view sourceText, ListMode mode,
                             std::string_view playName, std::string_view cellText)
{
    std::string label = "当前所选计划：" + std::string(sourceText) + " -> ";
    if (source == PlanSource::Gift)
        return label + ElideForDisplay(cellText, kCellTextChars);
    if (mode == ListMode::PlayRanking)
        label += PlanKindOfPlay(playName) + " -> ";
    return label + ElideForDisplay(PlanNameOfCell(cellText), kCellTextChars);
}

Result<ContentOutcome> PlanTextFromReply(ContentRoute route, int status, std::string_view reply)
{
    // A 404 from a gift server is not treated as "updating"; like every status other than 200, it
    // keeps the waiting text.
    if (status == 404 && route != ContentRoute::GiftPage)
        return ContentOutcome{ContentOutcome::Kind::Updating, std::string(kPlanUpdatingText)};
    if (status != 200)
        return ContentOutcome{ContentOutcome::Kind::KeepWaiting, {}};

    switch (route) {
    case ContentRoute::OwnPlanPage:
    case ContentRoute::OwnContentAddress: {
        auto text = OwnPlanText(reply);
        if (!text)
            return text.error();
        return ContentOutcome{ContentOutcome::Kind::Text,
                              ReplaceAll(ReplaceAll(text.value(), "<p>", "\r\n\r\n"), "<br>", "\r\n")};
    }
    case ContentRoute::SecondPlayContent:
    case ContentRoute::SecondListContent: {
        auto text = SecondPlanText(reply);
        if (!text)
            return text.error();
        // Play-ranking content only turns "<br>" into breaks; list content also turns "<p>" into a
        // blank line.
        std::string lines = ReplaceAll(text.value(), "<br>", "\r\n");
        if (route == ContentRoute::SecondListContent)
            lines = ReplaceAll(lines, "<p>", "\r\n\r\n");
        return ContentOutcome{ContentOutcome::Kind::Text, std::move(lines)};
    }
    case ContentRoute::GiftPage: break;
    }
    // The gift page reaches here already decoded and is shown unchanged.
    return ContentOutcome{ContentOutcome::Kind::Text, std::string(reply)};
}

std::string PaneDisplayText(std::string_view text)
{
    std::string shown;
    // The budget counts code points, not bytes.
    std::size_t budget = kPaneMaxChars; // characters still to show, line breaks included
    std::size_t lines = 0;
    std::size_t start = 0;
    for (;;) {
        // Lines are split at LF only, so a CR before it stays in the line and counts as one
        // character.
        const auto newline = text.find('\n', start);
        const auto end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        // A line keeps at most kPaneLineChars characters and never more than the budget. For
        // example, one 3000-character line keeps 2000, gets "…", and ends with a budget of 16000 −
        // 2000 − 1 = 13999.
        const std::size_t room = std::min(kPaneLineChars, budget);
        std::size_t pos = 0;
        for (std::size_t kept = 0; kept < room && pos < line.size(); ++kept, --budget)
            NextCodePoint(line, pos);
        shown.append(line.substr(0, pos));
        if (pos < line.size()) {
            shown += "…";
            // The mark uses up the budget if any is left; the budget never goes below zero.
            budget -= budget > 0 ? 1 : 0;
        }
        if (newline == std::string_view::npos)
            return shown;
        // The text stops when no room is left for a break plus a character, or when the line count
        // reaches kPaneMaxLines.
        if (budget <= 1 || ++lines == kPaneMaxLines) {
            // What follows is left out; a line cut short says so already.
            if (pos == line.size() && newline + 1 < text.size())
                shown += "\n…";
            return shown;
        }
        shown += '\n';
        --budget;
        start = newline + 1;
    }
}

Result<std::string> PlanPageAddress(std::string_view reply)
{
    const std::string_view address = TrimBlanks(reply);
    const bool web = StartsWith(address, "http://") || StartsWith(address, "https://");
    // Blanks and control bytes are refused, so the address is one token with no spaces or line
    // breaks inside.
    const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (!web || !plain || address.size() > 2048)
        return Error{"服务器没有给出有效的计划地址"};
    return std::string(address);
}

int PaneBetCount(std::string_view paneText)
{
    const std::string_view text = TrimBlanks(paneText);
    if (text.empty())
        return 0;
    // For example, "12 34 5" gives 3. "12  34" gives 0 because of the empty item between the two
    // blanks. Any character other than an ASCII digit or a blank, such as a tab or a letter, also
    // gives 0.
    int items = 1;
    bool itemHasDigit = false;
    for (const char c : text) {
        if (c == ' ') {
            if (!itemHasDigit)
                return 0; // an empty item: two blanks in a row
            ++items;
            itemHasDigit = false;
        } else if (IsDigit(c)) {
            itemHasDigit = true;
        } else {
            return 0;
        }
    }
    return items;
}

std::string BetCountLabel(std::int64_t bets)
{
    return "共:" + std::to_string(bets) + " 注";
}

std::string PaneCountLabel(std::string_view paneText)
{
    return BetCountLabel(PaneBetCount(paneText));
}

bool PlanRefresh::contentShown(std::string_view paneText)
{
    // Only whether the text is longer than the minimum counts: a megabyte is not counted through.
    std::size_t pos = 0;
    // At most kNewContentMinChars code points are stepped over. A text that ends at or before that
    // point is too short and leaves the stored state as it was.
    for (std::size_t chars = 0; chars < kNewContentMinChars && pos < paneText.size(); ++chars)
        NextCodePoint(paneText, pos);
    if (pos >= paneText.size())
        return false;
    const std::size_t hash = std::hash<std::string_view>{}(paneText);
    // A matching size and hash count as the same text already shown.
    if (paneText.size() == m_lastSize && hash == m_lastHash)
        return false;
    m_lastSize = paneText.size();
    m_lastHash = hash;
    // Clearing the ticks means the refresh waits its quiet ticks again after a new text arrives.
    m_ticks = 0;
    return true;
}

Result<std::string> CleanIntersectionSelection(std::string_view selected)
{
    std::string text;
    text.reserve(selected.size());
    // For example, "1 2\r\n 3" becomes "1 2 3": CR and LF are dropped, not replaced, and a blank
    // that follows a blank is skipped. Tabs are kept, so PaneBetCount later refuses them.
    for (const char c : selected) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == ' ' && !text.empty() && text.back() == ' ')
            continue;
        text.push_back(c);
    }
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return Error{"请先选中要发送到交集的单式号码，再进行操作。"};
    if (PaneBetCount(trimmed) == 0)
        return Error{"所选文本含有其他非数字字符，不能完成操作。"};
    return std::string(trimmed);
}

} // namespace qinglan
