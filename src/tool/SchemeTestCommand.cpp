#include "ToolCommands.h"
#include "schemes/SchemeRules.h"
#include "schemes/SchemeTally.h"
#include "text/BoundedFile.h"
#include "text/TextUtil.h"

#include <ostream>
#include <set>

namespace qinglan::tool {
namespace {

// "0,1" → {0, 1}; false for anything but values 0-4 separated by commas.
bool ReadTolerances(std::string_view text, std::set<int>& values)
{
    for (const auto piece : Split(text, ",")) {
        if (piece.size() != 1 || piece[0] < '0' || piece[0] > '0' + kMaxTolerance)
            return false;
        values.insert(piece[0] - '0');
    }
    return true;
}

} // namespace

int RunSchemeTest(const Args& args, std::ostream& out, std::ostream& err)
{
    std::set<int> tolerances;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--tolerance") {
            if (i + 1 >= args.size())
                return MissingValue(err, args[i]);
            if (!ReadTolerances(args[++i], tolerances))
                return BadValue(err, "--tolerance", "用逗号分开的 0 到 4，如 0,1", args[i]);
        } else if (path.empty()) {
            path = args[i];
        } else {
            return BadUsage(err, "scheme-test 只要一个 REPLY_FILE（保存的服务器回复）");
        }
    }
    if (path.empty())
        return BadUsage(err, "scheme-test 缺少 REPLY_FILE（保存的服务器回复）");

    // The window reads no more of a reply than this; neither does the tool.
    const auto reply = ReadFileBounded(path, kMaxSchemeReplyBytes);
    if (!reply)
        return RefusedInput(err, reply.error().message);

    const auto tally = TallySchemeReply(*reply, tolerances);
    if (!tally) {
        err << "qinglan-tool: " << tally.error().message << '\n';
        return kExitFailed;
    }
    for (const auto& note : tally->notes)
        err << "qinglan-tool: " << note << '\n';
    // An empty file (or a pipe nobody wrote to) is no reply: saying nothing would pass for "no
    // number agreed".
    if (tally->plansFound == 0)
        return RefusedInput(err, "文件中没有找到方案的推荐号码（每个计划一行，含（玩法）和[号码]）：" + path);
    out << tally->result << '\n';
    return kExitOk;
}

} // namespace qinglan::tool
