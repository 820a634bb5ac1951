#include "ToolWindows.h"

#include "FrmMain.h"
#include "makers/Frm2Xing.h"
#include "makers/Frm3Xing.h"
#include "makers/Frm4Xing.h"
#include "makers/Frm6ZhuXuan.h"
#include "makers/Frm5Xing.h"
#include "draws/FrmKaiJiangHao.h"
#include "makers/FrmCheckHaoMa.h"
#include "makers/FrmJiaoJi.h"
#include "schemes/FrmZhiDingYi.h"

namespace qinglan::app {

void RegisterToolWindows(FrmMain& main, AppServices& services)
{
    // One line a window: main.registerToolWindow(control name, factory, minimise the main window).
    // Buttons: btn2x btn3x btn4x btn5x btnhx btnjj btnfx (minimise); links: verifyLink schemesLink.
    main.registerToolWindow(QStringLiteral("btn2x"), [&services] { return new Frm2Xing(services); }, true);
    main.registerToolWindow(QStringLiteral("btn3x"), [&services] { return new Frm3Xing(services); }, true);
    main.registerToolWindow(QStringLiteral("btn4x"), [&services] { return new Frm4Xing(services); }, true);
    main.registerToolWindow(QStringLiteral("btnhx"), [&services] { return new Frm6ZhuXuan(services); }, true);
    main.registerToolWindow(QStringLiteral("btn5x"), [&services] { return new Frm5Xing(services); }, true);
    main.registerToolWindow("schemesLink", [&services] { return new FrmZhiDingYi(services); }, false);
    main.registerToolWindow("btnjj", [&services] { return new FrmJiaoJi(services); }, true);
    main.registerToolWindow("btnfx", [&services] { return new FrmKaiJiangHao(services); }, true);
    main.registerToolWindow("verifyLink", [&services] { return new FrmCheckHaoMa(services); }, false);

    // "提取到交集" of the content pane: the intersection window opens and takes the numbers into
    // its first empty set; with all fifteen filled it changes nothing.
    main.setIntersectionHandler([&main](const QString& cleaned) {
        if (auto* window = qobject_cast<FrmJiaoJi*>(main.openToolWindow(QStringLiteral("btnjj"))))
            window->placeInFirstEmptySet(cleaned);
    });
}

} // namespace qinglan::app
