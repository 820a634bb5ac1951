#include "ToolWindows.h"

#include "FrmMain.h"
#include "schemes/FrmZhiDingYi.h"

namespace qinglan::app {

void RegisterToolWindows(FrmMain& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(control name, factory, minimise the main window).
    // Buttons: btn2x btn3x btn4x btn5x btnhx btnjj btnfx (minimise); links: verifyLink schemesLink.
    (void)main;
    (void)services;
    main.registerToolWindow("schemesLink", [&services] { return new FrmZhiDingYi(services); }, false);
}

} // namespace qinglan::app
