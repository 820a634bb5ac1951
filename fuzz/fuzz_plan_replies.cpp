// The plan lists of every source and kind, the rank chart and the content replies of every route.
#include "FuzzInput.h"
#include "plans/PlanContent.h"
#include "plans/PlanGrid.h"
#include "plans/PlanReplies.h"
#include "plans/RankChartData.h"

// Every parser gets the same bytes and each result is discarded, so only a crash or hang in one of
// them is reported.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qinglan;
    const auto reply = fuzz::AsText(data, size);
    // Three sources by five list kinds: fifteen calls of ListPayload on each input.
    for (const auto source : {PlanSource::Ranked1, PlanSource::Ranked2, PlanSource::Gift}) {
        for (const auto kind : {ListKind::PlanList, ListKind::PlanRanking, ListKind::PlayList,
                                ListKind::PlayRanking, ListKind::GiftList}) {
            (void)ListPayload(source, kind, reply);
        }
    }
    // Parsed with both values of the flag; the first result is kept in a named variable and
    // discarded at the end.
    const auto grid = ParseGridList(reply, true);
    (void)ParseGridList(reply, false);
    (void)ParsePlayList(reply);
    (void)PlanNameOfCell(reply);
    (void)ParseRankChart(reply, 120);
    // Each of the five routes is read twice, with 200 and with 404, so the same text goes through
    // ListPayload's sibling under both values.
    for (const auto route : {ContentRoute::OwnPlanPage, ContentRoute::OwnContentAddress, ContentRoute::SecondPlayContent,
                             ContentRoute::SecondListContent, ContentRoute::GiftPage}) {
        (void)PlanTextFromReply(route, 200, reply);
        (void)PlanTextFromReply(route, 404, reply);
    }
    (void)PlanPageAddress(reply);
    (void)BodyPayload(reply);
    (void)BreaksToLines(reply);
    (void)grid;
    return 0;
}
