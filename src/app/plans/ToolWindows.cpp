/*
 * Ties the main window's tool buttons and links to the windows they open. ToolWindowControl turns
 * each ToolWindow entry into the object name of its control, and RegisterToolWindows hands the
 * main window a factory for each entry together with whether opening it minimises the main window.
 * The factories and the intersection handler capture the services and the main window by
 * reference, so both must stay alive for as long as the main window can call them.
 */
#include "ToolWindows.h"

#include "MainWindow.h"
#include "draws/DrawStatisticsWindow.h"
#include "draws/TrendChartWindow.h"
#include "lists/IntersectionWindow.h"
#include "lists/VerificationWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/TwoStarMakerWindow.h"
#include "schemes/SchemesWindow.h"

namespace qinglan::app {

// Every enumerator has its own case; the empty text after the switch is reached only for a value
// outside the enum, such as an integer cast to ToolWindow.
QString ToolWindowControl(ToolWindow window)
{
    switch (window) {
    case ToolWindow::TwoStar:
        return QStringLiteral("twoStarButton");
    case ToolWindow::ThreeStar:
        return QStringLiteral("threeStarButton");
    case ToolWindow::FourStar:
        return QStringLiteral("fourStarButton");
    case ToolWindow::FiveStar:
        return QStringLiteral("fiveStarButton");
    case ToolWindow::GroupSelect:
        return QStringLiteral("groupSelectButton");
    case ToolWindow::Intersection:
        return QStringLiteral("intersectionButton");
    case ToolWindow::DrawStatistics:
        return QStringLiteral("drawStatisticsButton");
    case ToolWindow::TrendChart:
        return QStringLiteral("trendChartButton");
    case ToolWindow::Verification:
        return QStringLiteral("verifyLink");
    case ToolWindow::Schemes:
        return QStringLiteral("schemesLink");
    }
    return QString();
}

// Each factory takes no arguments and returns a new window built over the shared services. true is
// passed for the eight picture-button windows and false for Schemes and Verification. The
// registration order does not follow the enum order, so nothing here depends on it.
void RegisterToolWindows(MainWindow& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(window, factory, minimise the main window).
    // The picture buttons minimise the main window; the links under the content pane do not.
    main.registerToolWindow(
        ToolWindow::TwoStar, [&services] { return new TwoStarMakerWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::ThreeStar, [&services] { return new ThreeStarMakerWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::FourStar, [&services] { return new FourStarMakerWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::GroupSelect, [&services] { return new GroupSelectMakerWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::FiveStar, [&services] { return new FiveStarMakerWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::Schemes, [&services] { return new SchemesWindow(services); }, false);
    main.registerToolWindow(
        ToolWindow::Intersection, [&services] { return new IntersectionWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::DrawStatistics, [&services] { return new DrawStatisticsWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::TrendChart, [&services] { return new TrendChartWindow(services); }, true);
    main.registerToolWindow(
        ToolWindow::Verification, [&services] { return new VerificationWindow(services); }, false);

    // "提取到交集" of the content pane: the intersection window opens and takes the numbers into
    // its first empty set; with all fifteen filled it changes nothing.
    main.setIntersectionHandler([&main](const QString& cleaned) {
        // When the opened window is not an IntersectionWindow, the cast gives null and the numbers
        // are dropped.
        if (auto* window = qobject_cast<IntersectionWindow*>(main.openToolWindow(ToolWindow::Intersection)))
            window->placeInFirstEmptySet(cleaned);
    });
}

} // namespace qinglan::app
