/*
 * Reads the newest draws from the services' configuration database and turns them into what the
 * maker windows use: records, history draws, bare numbers, or the recent-number text for chosen
 * positions. The readers that return an optional turn a missing database or a thrown exception
 * into no value. ReadHistoryDraws instead lets the failure reach its caller.
 */
#include "RecentDraws.h"

#include "makers/MakerModel.h"

#include <stdexcept>

namespace qinglan::app {

std::optional<std::vector<DrawRecord>> ReadRecentDraws(AppServices& services, int count)
{
    if (!services.configDb)
        return std::nullopt;
    try {
        return services.configDb->recentDraws(count);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<HistoryDraw> ReadHistoryDraws(AppServices& services, int count)
{
    if (!services.configDb)
        throw std::runtime_error("配置数据库未打开。");
    return HistoryDrawsOf(services.configDb->recentDraws(count));
}

std::optional<std::vector<std::string>> RecentDrawNumbers(AppServices& services, int count)
{
    const auto draws = ReadRecentDraws(services, count);
    if (!draws)
        return std::nullopt;
    std::vector<std::string> numbers;
    numbers.reserve(draws->size());
    for (const auto& draw : *draws)
        numbers.push_back(draw.number);
    return numbers;
}

// Only the exact text "0" gives 0; any other text is trimmed and must be a positive integer, so "
// 12 " gives 12 while "abc" or "-3" give nothing.
std::optional<int> RecentPeriodCount(const QString& periodText)
{
    if (periodText == QLatin1String("0"))
        return 0;
    bool ok = false;
    const int count = periodText.trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return std::nullopt;
    return count;
}

std::optional<std::string> RecentNumbers(AppServices& services, const QString& periodText,
                                         const PositionSet& positions)
{
    const auto count = RecentPeriodCount(periodText);
    if (!count)
        return std::nullopt;
    // A count of 0 empties the recent numbers without touching the history.
    if (*count == 0)
        return std::string();
    const auto numbers = RecentDrawNumbers(services, *count);
    if (!numbers)
        return std::nullopt;
    return makers::CollectRecent(*numbers, positions);
}

PositionSet PositionsOrDefault(const QStringList& checkedPositions, const char* fallback)
{
    const auto parsed = PositionSet::parse(checkedPositions.join(QString()).toStdString());
    // Example: toggles 4 and 5 join to "45". When the joined text does not parse, the fallback is
    // parsed and its value() taken directly, so the fallback itself must parse.
    return parsed.ok() ? parsed.value() : PositionSet::parse(fallback).value();
}

} // namespace qinglan::app
