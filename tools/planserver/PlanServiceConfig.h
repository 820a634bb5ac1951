#pragma once

#include "HttpEndpoint.h"
#include "model/CivilTime.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qinglan::planserver {

// What the version check answers. With empty update notes the desktop program never updates.
struct VersionInfo
{
    std::string serverVersion = QINGLAN_VERSION;
    std::string welcome; // shown by the login window when there is no update
    std::string updateNotes;
    std::string updateAddress;
    std::vector<std::string> downloadLines; // each "N,http://…,YES": the program fetches the second field
};

struct PlanServiceConfig
{
    ListenAddress planServer{"127.0.0.1", 8601};
    ListenAddress secondServer{"127.0.0.1", 8602};
    ListenAddress resultsSite{"127.0.0.1", 8603};
    std::array<ListenAddress, 4> lineServers{
        {{"127.0.0.1", 2200}, {"127.0.0.2", 2200}, {"127.0.0.3", 2200}, {"127.0.0.4", 2200}}};
    ListenAddress presence{"127.0.0.1", 1188};

    std::uint64_t seed = 20161201;
    std::chrono::seconds drawDelay{30};
    // After a draw is published the plan pages answer 404 for this long, while plans are recomputed.
    std::chrono::seconds recomputeTime{15};
    std::chrono::seconds clockOffset{0};
    std::optional<LocalTime> clockStart; // overrides clockOffset

    std::string demoUser = "demo";
    std::string demoPassword = "qinglan";
    std::string accountsFile; // empty: accounts live as long as the process
    std::string clientCode;   // empty: registrations from any client are accepted

    VersionInfo version;
    std::string welcomeText =
        "欢迎使用青岚排名计划集合版！<br>请在右侧选择计划来源，点击计划名称查看计划内容。<br>"
        "本服务为本地演示服务，开奖号码与计划均为模拟数据。";
    std::string readmeFile; // empty: the built-in notice

    std::string notice;
    std::chrono::seconds noticeEvery{0}; // 0: the notice goes once to each client that announces itself
    // A presence client that sends nothing for this long is dropped (the desktop program polls
    // every 5 s); connections beyond presenceMaxClients are closed at once.
    std::chrono::seconds presenceIdle{30};
    std::size_t presenceMaxClients = 256;
};

} // namespace qinglan::planserver
