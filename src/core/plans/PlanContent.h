#pragma once

#include "model/Result.h"
#include "plans/PlanGrid.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qinglan {

// How a clicked plan is fetched.
enum class ContentRoute {
    OwnPlanPage,       // source 1, play ranking: the plan page named in the list
    OwnContentAddress, // source 1, plan list or ranking: GetContent gives the page's address first
    SecondPlayContent, // source 2, play ranking
    SecondListContent, // source 2, plan list or ranking
    GiftPage,          // source 3: the page on the chosen line server, in gb2312
};
ContentRoute ContentRouteOf(PlanSource source, ListMode mode);

// Only a plan of a play ranking of the own sources has a play name to convert with.
bool ConversionAllowed(PlanSource source, ListMode mode);

inline constexpr std::string_view kPlanUpdatingText = "计划正在更新,请稍候重试...";
inline constexpr std::string_view kWaitingMark = "正在获取";
inline constexpr std::string_view kNoPlanLabel = "当前所选计划：无";
inline constexpr std::string_view kRetryHint = "请点击计划玩法排名按钮重新尝试获取计划名称。";

// The pane's text while a plan is on its way.
std::string WaitingText(std::string_view cellText);

// The pane's note when the refresh after a draw could not fetch the plan; it tries again.
std::string RefreshFailureNote(std::string_view description);

// "当前所选计划：" + source + " -> " + (plan kind of the play -> ) plan name, or the cell's whole
// text for the complimentary source.
std::string CurrentPlanLabel(PlanSource source, std::string_view sourceText, ListMode mode,
                             std::string_view playName, std::string_view cellText);

// What a plan reply puts into the pane.
struct ContentOutcome
{
    enum class Kind { Text, Updating, KeepWaiting };
    Kind kind = Kind::Text;
    std::string text; // the plan text for Kind::Text
};

// The pane's content from an HTTP answer (status > 0) to the last request of a route; the reply of
// a line server is given already decoded. 404 on the own sources means the plan is being
// recomputed; any other status but 200 leaves the waiting text. A reply whose plan text cannot be
// found is an error.
Result<ContentOutcome> PlanTextFromReply(ContentRoute route, int status, std::string_view reply);

// What the content pane shows of a text from the network. A line costs the pane's layout time that
// grows with the square of its length, and a megabyte of lines costs seconds, so the view is
// bounded: every line cut after kPaneLineChars characters, and the text after kPaneMaxLines lines
// or kPaneMaxChars characters (line breaks included), each cut marked with "…". The text itself is
// kept whole for the conversion.
inline constexpr std::size_t kPaneLineChars = 2000;
inline constexpr std::size_t kPaneMaxLines = 1000;
inline constexpr std::size_t kPaneMaxChars = 16000;
std::string PaneDisplayText(std::string_view text);

// The plan page's address from GetContent's reply: one http or https address, nothing else.
Result<std::string> PlanPageAddress(std::string_view reply);

// The count label under the pane: "共:" + items + " 注" when the trimmed text splits at single
// blanks into numbers only, else "共:0 注".
int PaneBetCount(std::string_view paneText);
std::string PaneCountLabel(std::string_view paneText);
// The label for a count known otherwise (a conversion's bets, of any characters).
std::string BetCountLabel(std::int64_t bets);

// The refresh of the chosen plan after a draw: started when a new draw is stored, it repeats the
// click on the current cell every tick from the eighth on, until the pane gets a long text it has
// not shown before.
class PlanRefresh
{
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kQuietTicks = 7;
    static constexpr std::size_t kNewContentMinChars = 200;

    void start() { m_ticks = 0; }
    // One tick of the timer; true when the click is to be repeated.
    bool tick() { return ++m_ticks > kQuietTicks; }
    // The pane's text after a plan arrived; true when it counts as new content (longer than 200
    // characters and different from the last such text), which stops the refresh.
    bool contentShown(std::string_view paneText);
    int ticks() const { return m_ticks; }

private:
    // The last such text by its size and hash: a plan of megabytes is not kept a second time for
    // a comparison (an 8 MB plan stayed allocated until the next long one came).
    std::size_t m_lastSize = 0;
    std::size_t m_lastHash = 0;
    int m_ticks = 0;
};

// The selection sent to the intersection window: line breaks removed (not replaced), runs of
// blanks made single, the ends trimmed. Nothing left, or an item that is not a number, is an
// error with the message the user is shown.
Result<std::string> CleanIntersectionSelection(std::string_view selected);

} // namespace qinglan
