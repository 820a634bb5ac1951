#pragma once

#include "PlanCatalogue.h"

#include <string>
#include <vector>

namespace qinglan::planserver {

// The text of a plan as every source shows it, line by line: a title, its score, its recent cycles
// with the draw that decided each and 中 or 挂, and last the waiting line with the open proposal:
//   240101031-033期 【0123】 开奖:240101032 80317 中
//   240101034-036期 等待中...(240101035) 【0123】
struct PlanText
{
    std::vector<std::string> heading;
    std::vector<std::string> cycles; // oldest first, the waiting line last
};

PlanText MakePlanText(const Plan& plan, const Play& play, const PlanRecord& record, const DrawSource& draws);

// The plan server's page: HTML whose body starts "欢迎参考：<p>", lines broken by "<br>" and
// sections by "<p>".
std::string PlanPageHtml(const PlanText& text, const std::string& title);
// The second plan server's page: the lines inside <body>, broken by "<br>" only, or with "<p>"
// between sections.
std::string SecondServerPageHtml(const PlanText& text, bool sections);
// A line server's page: plain lines joined by CR LF (encoded to gb2312 by the caller).
std::string PlainPlanText(const PlanText& text);

inline constexpr int kCyclesShown = 15;

} // namespace qinglan::planserver
