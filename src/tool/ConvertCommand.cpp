/*
 * Runs the convert subcommand. It turns a play name and its number text into bet text printed on
 * stdout. The text comes either straight from the second argument, or, with --pane, from the
 * waiting numbers found in a plan text file that is read with a size limit.
 */
#include "ToolCommands.h"
#include "ToolFiles.h"
#include "plans/PlanConversion.h"
#include "text/BoundedFile.h"

#include <ostream>
#include <utility>

namespace qinglan::tool {

int RunConvert(const Args& args, std::ostream& out, std::ostream& err)
{
    std::string playName;
    std::string numberText;
    // With --pane there must be exactly a file and a play name. The file's size is capped at
    // kMaxListFileBytes before its waiting numbers are extracted.
    if (!args.empty() && args[0] == "--pane") {
        if (args.size() != 3)
            return BadUsage(err, "convert --pane 要两个参数：FILE PLAY_NAME（计划文本文件和玩法名）");
        const auto paneText = ReadFileBounded(args[1], kMaxListFileBytes);
        if (!paneText)
            return RefusedInput(err, paneText.error().message);
        auto waiting = ExtractWaitingNumbers(*paneText);
        if (!waiting) {
            err << "qinglan-tool: " << waiting.error().message << '\n';
            return kExitFailed;
        }
        playName = args[2];
        // Moved, not copied: the number text may be most of a 16 MB file.
        numberText = std::move(waiting).value();
    } else {
        // Without --pane there must be exactly the play name and the number text.
        if (args.size() != 2)
            return BadUsage(err,
                            "convert 要 PLAY_NAME NUMBER_TEXT（玩法名和号码文本），或 --pane FILE PLAY_NAME");
        playName = args[0];
        numberText = args[1];
    }

    // A refused conversion gives a failure exit with the reason on err.
    const auto bets = ConvertPlanToBets(playName, numberText);
    if (!bets) {
        err << "qinglan-tool: " << bets.error().message << '\n';
        return kExitFailed;
    }
    out << bets.value() << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
