#pragma once

#include <string>

namespace qinglan {

// One period of the draw history as the analyses read it.
struct HistoryDraw
{
    std::string period; // 期号, yyMMddNNN
    std::string number; // 开奖号, five digits or "——" where the source gave no numeric result
};

} // namespace qinglan
