#pragma once

#include "ConfigDb.h"
#include "draws/HistoryDraw.h"
#include "model/DrawNumber.h"
#include "shell/AppServices.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace qinglan::app {

// The newest draws of the history, newest first; nothing when the history cannot be read (the
// makers then keep what their boxes and grids hold, without a message).
std::optional<std::vector<DrawRecord>> ReadRecentDraws(AppServices& services, int count);
// The newest draws as the core's history reads them, newest first. Throws with the reason when
// the history cannot be read (the windows that need it say why).
std::vector<HistoryDraw> ReadHistoryDraws(AppServices& services, int count);
// Their numbers alone, newest first.
std::optional<std::vector<std::string>> RecentDrawNumbers(AppServices& services, int count);

// The period count a period text asks the recent numbers for: "0" reads no draw; nothing when the
// text is no count.
std::optional<int> RecentPeriodCount(const QString& periodText);

// The recent numbers for a period text and positions ("" when the period count is "0"); nothing
// when the period text is no count the history can be read with, or the reading fails.
std::optional<std::string> RecentNumbers(AppServices& services, const QString& periodText,
                                         const PositionSet& positions);

// The positions of the position toggles that are on ("45" …), or the fallback when none is on.
PositionSet PositionsOrDefault(const QStringList& checkedPositions, const char* fallback);

} // namespace qinglan::app
