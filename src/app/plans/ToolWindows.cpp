#include "ToolWindows.h"

#include "FrmMain.h"
#include "makers/Frm2Xing.h"
#include "makers/Frm3Xing.h"

namespace qinglan::app {

void RegisterToolWindows(FrmMain& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(control name, factory, minimise the main window).
    // Buttons: btn2x btn3x btn4x btn5x btnhx btnjj btnfx (minimise); links: verifyLink schemesLink.
    main.registerToolWindow(QStringLiteral("btn2x"), [&services] { return new Frm2Xing(services); }, true);
    main.registerToolWindow(QStringLiteral("btn3x"), [&services] { return new Frm3Xing(services); }, true);
}

} // namespace qinglan::app
