#include "ToolWindows.h"

#include "FrmMain.h"
#include "draws/FrmKaiJiangHao.h"
#include "makers/FrmCheckHaoMa.h"
#include "makers/FrmJiaoJi.h"

namespace qinglan::app {

void RegisterToolWindows(FrmMain& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(control name, factory, minimise the main window).
    // Buttons: btn2x btn3x btn4x btn5x btnhx btnjj btnfx (minimise); links: verifyLink schemesLink.
    (void)main;
    (void)services;
    main.registerToolWindow("btnjj", [&services] { return new FrmJiaoJi(services); }, true);
    main.registerToolWindow("btnfx", [&services] { return new FrmKaiJiangHao(services); }, true);
    main.registerToolWindow("verifyLink", [&services] { return new FrmCheckHaoMa(services); }, false);
}

} // namespace qinglan::app
