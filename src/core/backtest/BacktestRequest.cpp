// The request: the makers' names and widths, the defaults and the check of what a caller asks.

#include "Backtest.h"

#include "text/TextUtil.h"

#include <cmath>
#include <cstdio>

namespace qinglan::backtest {

// The exact reverse of MakerKindName. Any other text, "2X" included, gives nothing.
std::optional<MakerKind> MakerKindFromName(std::string_view name)
{
    if (name == "2x")
        return MakerKind::TwoStar;
    if (name == "3x")
        return MakerKind::ThreeStar;
    if (name == "4x")
        return MakerKind::FourStar;
    if (name == "5x")
        return MakerKind::FiveStar;
    if (name == "zx")
        return MakerKind::GroupSelect;
    return std::nullopt;
}

std::string_view MakerKindName(MakerKind kind)
{
    switch (kind) {
    case MakerKind::TwoStar:
        return "2x";
    case MakerKind::ThreeStar:
        return "3x";
    case MakerKind::FourStar:
        return "4x";
    case MakerKind::FiveStar:
        return "5x";
    case MakerKind::GroupSelect:
        return "zx";
    }
    // Reached only for a kind value outside the enum; the same holds for the fallback of
    // PositionCount.
    return {};
}

int PositionCount(MakerKind kind)
{
    switch (kind) {
    case MakerKind::TwoStar:
        return 2;
    case MakerKind::FourStar:
        return 4;
    case MakerKind::FiveStar:
        return 5;
    case MakerKind::ThreeStar:
    case MakerKind::GroupSelect:
        return 3;
    }
    return 3;
}

// Every kind starts at 345 and changes it only where it differs, so three-star and group select
// keep 345. Cost, multiple and periods keep the struct's defaults.
BacktestRequest DefaultRequest(MakerKind kind)
{
    BacktestRequest request;
    request.kind = kind;
    const char* positions = "345";
    switch (kind) {
    case MakerKind::TwoStar:
        positions = "45";
        request.prize = 100;
        break;
    case MakerKind::ThreeStar:
        request.prize = 1000;
        break;
    case MakerKind::FourStar:
        positions = "2345";
        request.prize = 10000;
        break;
    case MakerKind::FiveStar:
        positions = "12345";
        request.prize = 100000;
        break;
    case MakerKind::GroupSelect:
        request.prize = 320;
        request.groupSixPrize = 160;
        break;
    }
    request.positions = PositionSet::parse(positions).value();
    return request;
}

namespace {

// A number as a message quotes it: "1000000", "0.5", "1e+300", "nan".
std::string Quoted(double value)
{
    char text[32];
    // Fifteen significant digits with no trailing zeros: 1000000 prints as "1000000", and 0.5 as
    // "0.5".
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool Within(double value, double least, double most)
{
    // Every comparison with nan is false, so nan fails; infinity fails the upper bound.
    return value >= least && value <= most; // false for nan
}

FieldError OutOfRange(std::string field, std::string_view name, const std::string& least, const std::string& most,
                      const std::string& got)
{
    return FieldRefusal(std::move(field), std::string(name) + "应在 " + least + " 到 " + most + " 之间", got);
}

} // namespace

// Checks run in field order and the first failure is returned. Example: a three-star with
// positions "45" is refused on position count before its cost is looked at. A cost of exactly
// 1000000 passes, while 1000000.5 is refused and quoted with its decimals.
std::optional<FieldError> CheckRequest(const BacktestRequest& request)
{
    const bool group = request.kind == MakerKind::GroupSelect;
    if (request.positions.size() != PositionCount(request.kind))
        return FieldRefusal("positions", "位数应为 " + std::to_string(PositionCount(request.kind)) + " 位",
                            "'" + request.positions.text() + "'");
    if (request.periods < 1 || request.periods > kMostPeriods)
        return OutOfRange("periods", "回测期数", "1", std::to_string(kMostPeriods), std::to_string(request.periods));
    if (!Within(request.cost, 0, kMostCost))
        return OutOfRange("cost", "每注金额", "0", Quoted(kMostCost), Quoted(request.cost));
    if (request.multiple < 1 || request.multiple > kMostMultiple)
        return OutOfRange("multiple", "倍数", "1", std::to_string(kMostMultiple), std::to_string(request.multiple));
    if (!Within(request.prize, 0, kMostPrize))
        return OutOfRange("prize", group ? "组三奖金" : "奖金", "0", Quoted(kMostPrize), Quoted(request.prize));
    // The 组六 prize is checked for every kind; the default of 0 passes for kinds that never use it.
    if (!Within(request.groupSixPrize, 0, kMostPrize))
        return OutOfRange("prize", "组六奖金", "0", Quoted(kMostPrize), Quoted(request.groupSixPrize));
    return std::nullopt;
}

} // namespace qinglan::backtest
