/*
 * Holds the rules of the login window as plain functions: the connecting text, reading and judging
 * the version reply, and the checks around signing in. ParseVersionReply fills a VersionReply.
 * DecideVersion then judges it against the local version and the version last handed to the
 * updater.
 */
#include "Login.h"

#include "PlanReplies.h"
#include "text/TextUtil.h"

namespace qinglan {

std::string ConnectingStatusText(int tick)
{
    // Example: tick 3 gives "(3/5)".
    return "正在连接服务器,请稍候(" + std::to_string(tick) + "/5)...";
}

VersionReply ParseVersionReply(std::string_view reply)
{
    VersionReply result;
    // A reply without 版本号 stays unanswered, with every field empty.
    if (!Contains(reply, "版本号"))
        return result;
    result.answered = true;
    constexpr std::string_view kColon = "：";
    for (std::string_view line : Split(reply, "\r\n")) {
        // A line with a full-width colon is a key line. Its value runs up to a second colon or the
        // line's end, so "版本号：2.1：x" gives "2.1".
        const auto first = line.find(kColon);
        if (first != std::string_view::npos) {
            const auto start = first + kColon.size();
            const auto second = line.find(kColon, start);
            const std::string value(line.substr(start, second == std::string_view::npos ? std::string_view::npos
                                                                                         : second - start));
            // The key is recognised by containment, in this order.
            if (Contains(line, "版本号"))
                result.serverVersion = value;
            else if (Contains(line, "欢迎词"))
                result.welcome = value;
            else if (Contains(line, "更新地址"))
                continue;
            else if (Contains(line, "更新说明"))
                result.updateNotes = value;
            // Key lines never reach the download test below, and 更新地址 lines are dropped.
            continue;
        }
        // A download line has no full-width colon; its second comma field is taken, as in
        // "1,<address>,YES".
        if (Contains(line, "http://") && Contains(line, ",YES")) {
            const auto fields = Split(line, ",");
            if (fields.size() >= 2)
                result.downloads.emplace_back(fields[1]);
        }
    }
    return result;
}

VersionDecision DecideVersion(const VersionReply& reply, std::string_view localVersion,
                              std::string_view handedOverVersion)
{
    // Only a reply with update notes can ask for an update; without notes, the welcome text alone
    // decides.
    if (!reply.updateNotes.empty()) {
        if (reply.serverVersion == localVersion)
            return VersionDecision::Ready;
        return reply.serverVersion == handedOverVersion ? VersionDecision::AlreadyHandedOver : VersionDecision::Update;
    }
    return reply.welcome.empty() ? VersionDecision::Ready : VersionDecision::ReadyWithWelcome;
}

std::string DownloadedUpdateText(std::string_view serverVersion, std::string_view folder)
{
    return "新版本 " + std::string(serverVersion) + " 的文件已下载到：\n" + std::string(folder) +
           "\n请手动安装新版本。";
}

std::optional<std::string> CheckLoginInput(std::string_view account, std::string_view password)
{
    if (account.empty() || password.empty())
        return "请填写帐号和密码。";
    // A quote gets the bare 登录失败。 without saying why.
    if (Contains(account, "'") || Contains(password, "'"))
        return "登录失败。";
    return std::nullopt;
}

bool IsLoginAccepted(std::string_view reply)
{
    // The marker may stand anywhere in the reply, not only at its start.
    return Contains(reply, "OK|");
}

std::string LoginFailureText(std::string_view reply)
{
    return "登录失败，请检查网络是否畅通。\r\n\r\n" + std::string(reply);
}

} // namespace qinglan
