#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The rules of the login window: connecting count, version check and sign-in.

inline constexpr std::string_view kLoginCaption = "青岚时时彩排名计划(集合)";
inline constexpr std::string_view kWelcomeTitle = "青岚排名计划集合版";
inline constexpr int kConnectTicks = 5;

// "正在连接服务器,请稍候(" + tick + "/5)...".
std::string ConnectingStatusText(int tick);

// What the plan server's version reply says. Only a reply that contains "版本号" is an answer.
struct VersionReply
{
    bool answered = false;
    std::string serverVersion;
    std::string welcome;
    std::string updateNotes;
    std::vector<std::string> downloads; // the addresses of the ",YES" download lines
};
VersionReply ParseVersionReply(std::string_view reply);

enum class VersionDecision {
    Update,           // newer version with notes: hand over to the updater
    Ready,            // nothing to do
    ReadyWithWelcome, // show the welcome text
    AlreadyHandedOver // this newer version was handed to the updater once already
};
// handedOverVersion: the server version of the last hand-over. The updater only downloads, so a
// second hand-over for the same version would repeat at every start and nobody could sign in.
VersionDecision DecideVersion(const VersionReply& reply, std::string_view localVersion,
                              std::string_view handedOverVersion = {});

// Where the files of a version handed over earlier are.
std::string DownloadedUpdateText(std::string_view serverVersion, std::string_view folder);

// The input check before anything is sent; the message to show, or nothing when the input is fine.
std::optional<std::string> CheckLoginInput(std::string_view account, std::string_view password);

// A login reply with "OK|" is a success.
bool IsLoginAccepted(std::string_view reply);
// The message for any other reply: the fixed text, two line breaks, the reply.
std::string LoginFailureText(std::string_view reply);

inline constexpr std::string_view kRecoverPasswordText = "请联系青岚客服找回密码。";

} // namespace qinglan
