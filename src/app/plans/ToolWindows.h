#pragma once

#include <QString>

namespace qinglan::app {

class MainWindow;
struct AppServices;

// The windows the main window opens from its picture buttons and its links, one entry each.
enum class ToolWindow
{
    TwoStar,
    ThreeStar,
    FourStar,
    FiveStar,
    GroupSelect,
    Intersection,
    DrawStatistics,
    TrendChart,
    Verification,
    Schemes,
};

// Every entry of ToolWindow, in its order.
inline constexpr ToolWindow kToolWindows[] = {
    ToolWindow::TwoStar,      ToolWindow::ThreeStar,    ToolWindow::FourStar,       ToolWindow::FiveStar,
    ToolWindow::GroupSelect,  ToolWindow::Intersection, ToolWindow::DrawStatistics, ToolWindow::TrendChart,
    ToolWindow::Verification, ToolWindow::Schemes,
};

// The object name of the main window's button or link that opens the window.
QString ToolWindowControl(ToolWindow window);

// Connects the main window's tool buttons and links to the windows they open. A button or link
// that is not registered here stays disabled with a tooltip.
void RegisterToolWindows(MainWindow& main, AppServices& services);

} // namespace qinglan::app
