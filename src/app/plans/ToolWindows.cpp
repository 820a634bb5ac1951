#include "ToolWindows.h"

#include "MainWindow.h"
#include "makers/TwoStarMakerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "draws/DrawStatisticsWindow.h"
#include "lists/VerificationWindow.h"
#include "lists/IntersectionWindow.h"
#include "schemes/SchemesWindow.h"

namespace qinglan::app {

void RegisterToolWindows(MainWindow& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(control name, factory, minimise the main window).
    // Buttons: btn2x btn3x btn4x btn5x btnhx btnjj btnfx (minimise); links: verifyLink schemesLink.
    main.registerToolWindow(QStringLiteral("btn2x"), [&services] { return new TwoStarMakerWindow(services); }, true);
    main.registerToolWindow(QStringLiteral("btn3x"), [&services] { return new ThreeStarMakerWindow(services); }, true);
    main.registerToolWindow(QStringLiteral("btn4x"), [&services] { return new FourStarMakerWindow(services); }, true);
    main.registerToolWindow(QStringLiteral("btnhx"), [&services] { return new GroupSelectMakerWindow(services); }, true);
    main.registerToolWindow(QStringLiteral("btn5x"), [&services] { return new FiveStarMakerWindow(services); }, true);
    main.registerToolWindow("schemesLink", [&services] { return new SchemesWindow(services); }, false);
    main.registerToolWindow("btnjj", [&services] { return new IntersectionWindow(services); }, true);
    main.registerToolWindow("btnfx", [&services] { return new DrawStatisticsWindow(services); }, true);
    main.registerToolWindow("verifyLink", [&services] { return new VerificationWindow(services); }, false);

    // "提取到交集" of the content pane: the intersection window opens and takes the numbers into
    // its first empty set; with all fifteen filled it changes nothing.
    main.setIntersectionHandler([&main](const QString& cleaned) {
        if (auto* window = qobject_cast<IntersectionWindow*>(main.openToolWindow(QStringLiteral("btnjj"))))
            window->placeInFirstEmptySet(cleaned);
    });
}

} // namespace qinglan::app
