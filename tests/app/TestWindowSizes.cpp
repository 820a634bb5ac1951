#include "AppFixture.h"
#include "backtest/BacktestWindow.h"
#include "backtest/PlanTableWindow.h"
#include "draws/HistoryDownloadWindow.h"
#include "draws/PairHistoryWindow.h"
#include "draws/TrendChartModel.h"
#include "draws/TrendChartView.h"
#include "draws/TrendChartWindow.h"
#include "lists/VerificationWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/PatternPickerWindow.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/TwoStarMakerWindow.h"
#include "plans/LoginWindow.h"
#include "plans/MainWindow.h"
#include "plans/PasswordWindow.h"
#include "plans/RegistrationWindow.h"
#include "shell/StatusLine.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>
#include <memory>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// The smallest screen the windows are laid out for: 1280×1024, less room for a panel.
constexpr QSize kRoom(1280, 1000);

QScreen* ScreenNamed(const QString& name)
{
    for (auto* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    qFatal("no screen %s", qPrintable(name));
}

bool Within(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

QString Describe(QWidget* window)
{
    // The content's least size, scrolled or not.
    const auto* frame = qobject_cast<FramelessWindow*>(window);
    const QSize least = frame ? frame->content()->minimumSizeHint() : window->minimumSizeHint();
    QString text = QStringLiteral("%1 (%2): size %3×%4, content at least %5×%6")
                       .arg(window->objectName(), window->windowTitle())
                       .arg(window->width())
                       .arg(window->height())
                       .arg(least.width())
                       .arg(least.height());
    // The widest groups say where the width comes from.
    for (auto* group : window->findChildren<QGroupBox*>()) {
        if (group->minimumSizeHint().width() > kRoom.width() / 3)
            text += QStringLiteral("; %1 %2").arg(group->objectName()).arg(group->minimumSizeHint().width());
    }
    return text;
}

// Shown at its natural size, the window lies on the screen whole, and its content needed no
// scrolling to get there.
void VerifyFits(QWidget* window)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString what = Describe(window);
    QVERIFY2(Within(window->minimumSizeHint(), kRoom), qPrintable(what));
    QVERIFY2(Within(window->size(), kRoom), qPrintable(what));
    QVERIFY2(window->screen()->availableGeometry().contains(window->frameGeometry()), qPrintable(what));
    QVERIFY2(!window->findChild<QScrollArea*>(QStringLiteral("contentScroll")), qPrintable(what));
}

// The entries of a combo box's list a screen reader finds selected.
QStringList SelectedEntries(QAccessibleInterface* box)
{
    QStringList selected;
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* child = box->child(i);
        if (!child || child->role() != QAccessible::List)
            continue;
        for (int row = 0; row < child->childCount(); ++row) {
            QAccessibleInterface* entry = child->child(row);
            if (entry && entry->state().selected)
                selected << entry->text(QAccessible::Name);
        }
    }
    return selected;
}

// A screen reader reads a combo box's current entry where AT-SPI readers look for it: the box's
// text, its value and the selected entry of its list.
void VerifyEntryHeard(QComboBox* box)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    const QString what = QStringLiteral("%1/%2, entry \"%3\"")
                             .arg(box->window()->objectName(), box->objectName(), box->currentText());
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY2(text, qPrintable(what + QStringLiteral(": no text")));
    QCOMPARE(text->text(0, text->characterCount()), box->currentText());
    QCOMPARE(text->text(0, -1), box->currentText());
    QCOMPARE(accessible->text(QAccessible::Value), box->currentText());
    const QStringList expected = box->currentIndex() < 0 ? QStringList() : QStringList{box->currentText()};
    QVERIFY2(SelectedEntries(accessible) == expected,
             qPrintable(what + QStringLiteral(": selected ") + SelectedEntries(accessible).join(u'|')));
}

// Every combo box of the window tells a screen reader which list it is: its accessible name is
// neither empty nor its current entry, which is what a screen reader says of a box without one.
void VerifyComboBoxesNamed(QWidget* window)
{
    for (auto* box : window->findChildren<QComboBox*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        const QString what = QStringLiteral("%1: combo box %2 is named \"%3\", its entry \"%4\"")
                                 .arg(window->objectName(), box->objectName(), name, box->currentText());
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(what));
        QVERIFY2(name != box->currentText(), qPrintable(what));
        VerifyEntryHeard(box);
    }
}

// A status line is heard with its text: under its name "状态" a screen reader reads the text as the
// description, and a new text reaches it too.
void VerifyStatusLinesRead(QWidget* window)
{
    for (auto* label : window->findChildren<QLabel*>(QStringLiteral("statusLabel"))) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible);
        const QString what =
            QStringLiteral("%1: status line \"%2\" heard as \"%3\", \"%4\"")
                .arg(window->objectName(), label->text(), accessible->text(QAccessible::Name),
                     accessible->text(QAccessible::Description));
        const auto heard = [&] {
            return accessible->text(QAccessible::Name).contains(label->text()) ||
                   accessible->text(QAccessible::Description) == label->text();
        };
        QVERIFY2(heard(), qPrintable(what));
        auto* status = qobject_cast<StatusLine*>(label);
        QVERIFY2(status, qPrintable(what + QStringLiteral(": no StatusLine")));
        status->setText(QStringLiteral("共 12 期"));
        QVERIFY2(heard(), qPrintable(what));
    }
}

// The widget lies wholly where a user sees it without scrolling: within its window, and within
// the visible part of every scroll area that holds it.
bool InView(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!widget->isVisible() ||
        !window->rect().contains(QRect(widget->mapTo(window, QPoint()), widget->size())))
        return false;
    for (QWidget* holder = widget->parentWidget(); holder && holder != window;
         holder = holder->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(holder);
        if (area && !area->viewport()->rect().contains(
                        QRect(widget->mapTo(area->viewport(), QPoint()), widget->size())))
            return false;
    }
    return true;
}

using WindowFactory = std::function<QWidget*(AppServices&)>;

// The program's own windows carry its name and version; every other window is titled after its
// name the one way: "青岚" + name on the taskbar, "青岚排名计划集合(name)" in its title strip.
void VerifyTitled(QWidget* window)
{
    const QString title = window->windowTitle();
    const QString what = QStringLiteral("%1: titled \"%2\"").arg(window->objectName(), title);
    auto* strip = window->findChild<QLabel*>(QStringLiteral("caption"));
    if (qobject_cast<MainWindow*>(window) || qobject_cast<LoginWindow*>(window)) {
        QVERIFY2(title.startsWith(QStringLiteral("青岚时时彩排名计划(集合)")), qPrintable(what));
        QVERIFY2(strip && strip->text() == title, qPrintable(what));
        return;
    }
    QVERIFY2(title.startsWith(QStringLiteral("青岚")), qPrintable(what));
    const QString name = title.mid(2);
    QVERIFY2(!name.isEmpty() && name == name.trimmed() && !name.startsWith(QStringLiteral("排名计划集合")),
             qPrintable(what));
    QCOMPARE(title, ToolWindowTitle(name));
    if (qobject_cast<FramelessWindow*>(window)) {
        QVERIFY2(strip, qPrintable(what));
        QCOMPARE(strip->text(), QStringLiteral("青岚排名计划集合(%1)").arg(name));
    }
}

} // namespace

Q_DECLARE_METATYPE(WindowFactory)

class TestWindowSizes : public QObject
{
    Q_OBJECT

private slots:
    // Every window the main window opens, found through its registry so that a new one is
    // checked too.
    void everyToolWindowFitsTheScreen()
    {
        AppFixture app;
        MainWindow main(*app.services);
        main.show();
        VerifyFits(&main);
        VerifyComboBoxesNamed(&main);
        const QList<ToolWindow> tools = main.registeredToolWindows();
        QVERIFY(tools.size() >= 9);
        for (const ToolWindow tool : tools) {
            QWidget* window = main.openToolWindow(tool);
            QVERIFY2(window, qPrintable(ToolWindowControl(tool)));
            VerifyFits(window);
            VerifyComboBoxesNamed(window);
            VerifyStatusLinesRead(window);
            if (QTest::currentTestFailed())
                return;
            window->close();
            QTRY_VERIFY(!main.toolWindow(tool));
        }
    }

    // A combo box's entry as a screen reader reads it follows every change, by the pointer, by
    // the program or by typing into an editable box. (That a reader is told of the change needs a
    // bridge; the walk-through reads it over AT-SPI.)
    void comboBoxEntryFollowsAChange()
    {
        AppFixture app;
        FramelessWindow window(QStringLiteral("青岚排名计划集合(试验)"), {});
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* label = new QLabel(QStringLiteral("统计期数："), window.content());
        auto* box = new QComboBox(window.content());
        box->setObjectName(QStringLiteral("periodsBox"));
        box->addItems({QStringLiteral("20期"), QStringLiteral("50期"), QStringLiteral("100期")});
        label->setBuddy(box);
        auto* editable = new QComboBox(window.content());
        editable->setObjectName(QStringLiteral("editableBox"));
        editable->setAccessibleName(QStringLiteral("倍数"));
        editable->setEditable(true);
        editable->addItems({QStringLiteral("1"), QStringLiteral("2")});
        auto* layout = new QHBoxLayout(window.content());
        layout->addWidget(label);
        layout->addWidget(box);
        layout->addWidget(editable);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("统计期数："));
        VerifyEntryHeard(box);
        box->setCurrentIndex(2);
        VerifyEntryHeard(box);
        // Picked in the list as a user picks it.
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Up);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("50期"));
        VerifyEntryHeard(box);
        box->setCurrentIndex(-1);
        VerifyEntryHeard(box);
        VerifyEntryHeard(editable);
        editable->setEditText(QStringLiteral("8"));
        QCOMPARE(QAccessible::queryAccessibleInterface(editable)->textInterface()->text(0, -1),
                 QStringLiteral("8"));
    }

    // Every window's titles: the main window and its tool windows (through its registry, so that
    // a new one is checked too), and the windows opened beside them.
    void everyWindowIsTitledTheOneWay_data()
    {
        makerDialogsFitTheScreen_data();
        QTest::newRow("PlanTableWindow")
            << WindowFactory([](AppServices& services) -> QWidget* { return new PlanTableWindow(services); });
        QTest::newRow("MainWindow and its tool windows") << WindowFactory();
    }
    void everyWindowIsTitledTheOneWay()
    {
        QFETCH(WindowFactory, factory);
        AppFixture app;
        if (factory) {
            std::unique_ptr<QWidget> window(factory(*app.services));
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            VerifyTitled(window.get());
            return;
        }
        MainWindow main(*app.services);
        main.show();
        VerifyTitled(&main);
        const QList<ToolWindow> tools = main.registeredToolWindows();
        QVERIFY(tools.size() >= 9);
        for (const ToolWindow tool : tools) {
            QWidget* window = main.openToolWindow(tool);
            QVERIFY2(window, qPrintable(ToolWindowControl(tool)));
            VerifyTitled(window);
            if (QTest::currentTestFailed())
                return;
            window->close();
            QTRY_VERIFY(!main.toolWindow(tool));
        }
    }

    // The windows the makers open beside themselves.
    void makerDialogsFitTheScreen_data()
    {
        QTest::addColumn<WindowFactory>("factory");
        QTest::newRow("PatternPickerWindow") << WindowFactory([](AppServices& services) -> QWidget* {
            return new PatternPickerWindow(services, makers::PatternKind::Size, nullptr);
        });
        QTest::newRow("PairHistoryWindow") << WindowFactory(
            [](AppServices& services) -> QWidget* { return new PairHistoryWindow(services, 1); });
        QTest::newRow("HistoryDownloadWindow") << WindowFactory(
            [](AppServices& services) -> QWidget* { return new HistoryDownloadWindow(services); });
        QTest::newRow("BacktestWindow") << WindowFactory([](AppServices& services) -> QWidget* {
            return new BacktestWindow(services, backtest::MakerKind::GroupSelect);
        });
        // And the windows before and beside the main window.
        QTest::newRow("LoginWindow") << WindowFactory(
            [](AppServices& services) -> QWidget* { return new LoginWindow(services); });
        QTest::newRow("RegistrationWindow") << WindowFactory(
            [](AppServices& services) -> QWidget* { return new RegistrationWindow(services); });
        QTest::newRow("PasswordWindow")
            << WindowFactory([](AppServices& services) -> QWidget* { return new PasswordWindow(services); });
    }

    void makerDialogsFitTheScreen()
    {
        QFETCH(WindowFactory, factory);
        AppFixture app;
        std::unique_ptr<QWidget> window(factory(*app.services));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        VerifyFits(window.get());
        VerifyComboBoxesNamed(window.get());
    }

    // On a 1366×768 laptop screen a maker's choices scroll, and its result row stays in view: the
    // buttons "开始做号" "回测…" "反集" "复制" "清空" and "保存设置…" "载入设置…" "导出…".
    void resultRowInViewOnALaptop_data()
    {
        QTest::addColumn<WindowFactory>("factory");
        QTest::newRow("TwoStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new TwoStarMakerWindow(s); });
        QTest::newRow("ThreeStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new ThreeStarMakerWindow(s); });
        QTest::newRow("FourStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new FourStarMakerWindow(s); });
        QTest::newRow("FiveStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new FiveStarMakerWindow(s); });
        QTest::newRow("GroupSelectMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new GroupSelectMakerWindow(s); });
    }
    void resultRowInViewOnALaptop()
    {
        QFETCH(WindowFactory, factory);
        AppFixture app;
        QScreen* laptop = ScreenNamed(QStringLiteral("Laptop"));
        std::unique_ptr<QWidget> window(factory(*app.services));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setScreen(laptop);
        window->move(laptop->availableGeometry().topLeft());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->screen(), laptop);
        QVERIFY2(laptop->availableGeometry().contains(window->frameGeometry()),
                 qPrintable(Describe(window.get())));
        const char* row[] = {"generateButton",    "backtestButton",   "complementButton", "copyButton",
                             "clearResultButton", "savePresetButton", "loadPresetButton", "exportButton"};
        for (const char* name : row) {
            auto* button = Find<QAbstractButton>(window.get(), name);
            QVERIFY2(
                InView(button),
                qPrintable(
                    QStringLiteral("%1 is out of view: %2").arg(button->text(), Describe(window.get()))));
        }
        QVERIFY(InView(Find<QPlainTextEdit>(window.get(), "resultBox")));
    }

    // On a 1366×768 laptop screen the trend chart opens whole: its choices, the rows and the
    // statistics rows under them are in view without scrolling the window.
    void trendChartFitsALaptop()
    {
        AppFixture app;
        app.addDraws({"12345", "67890", "13579"});
        QScreen* laptop = ScreenNamed(QStringLiteral("Laptop"));
        TrendChartWindow window(*app.services);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setScreen(laptop);
        window.move(laptop->availableGeometry().topLeft());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.screen(), laptop);
        QVERIFY2(laptop->availableGeometry().contains(window.frameGeometry()), qPrintable(Describe(&window)));
        QVERIFY2(!window.findChild<QScrollArea*>(QStringLiteral("contentScroll")),
                 qPrintable(Describe(&window)));
        for (const char* name : {"periodsBox", "positionBox", "yilou", "zhexian", "trendTabs",
                                 "refreshButton", "exportImageButton", "statusLabel", "trendChart"})
            QVERIFY2(InView(Find<QWidget>(&window, name)), name);
        QTRY_COMPARE_WITH_TIMEOUT(window.model().rowCount(), 3 + TrendChartModel::kStatisticsRows, 20000);
        // Every column of the five positions fits across, and the last statistics row is shown.
        TrendChartView* chart = window.chart();
        QCOMPARE(chart->horizontalScrollBar()->maximum(), 0);
        const int last = window.model().rowCount() - 1;
        QVERIFY(chart->viewport()->rect().contains(chart->cellRect(last, window.model().columnCount() - 1)));
    }

    // On a screen too small for it, a window opens no larger than the screen and its content
    // scrolls; one that fits opens as it is.
    void smallScreenScrollsTheContent_data()
    {
        QTest::addColumn<WindowFactory>("factory");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("TwoStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new TwoStarMakerWindow(s); }) << true;
        QTest::newRow("ThreeStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new ThreeStarMakerWindow(s); }) << true;
        QTest::newRow("FourStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new FourStarMakerWindow(s); }) << true;
        QTest::newRow("FiveStarMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new FiveStarMakerWindow(s); }) << true;
        QTest::newRow("GroupSelectMakerWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new GroupSelectMakerWindow(s); })
            << true;
        QTest::newRow("VerificationWindow")
            << WindowFactory([](AppServices& s) -> QWidget* { return new VerificationWindow(s); }) << false;
    }

    void smallScreenScrollsTheContent()
    {
        QFETCH(WindowFactory, factory);
        QFETCH(bool, scrolls);
        AppFixture app;
        QScreen* small = ScreenNamed(QStringLiteral("Small"));
        std::unique_ptr<QWidget> window(factory(*app.services));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // What the window asks for before any screen has a say fits the large screen.
        QVERIFY2(Within(window->size().expandedTo(window->minimumSizeHint()), kRoom),
                 qPrintable(Describe(window.get())));
        window->setScreen(small);
        window->move(small->availableGeometry().topLeft());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->screen(), small);
        const QRect available = small->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()), qPrintable(Describe(window.get())));
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("contentScroll"));
        QCOMPARE(scroll != nullptr, scrolls);
        if (scroll) {
            auto* frame = qobject_cast<FramelessWindow*>(window.get());
            QVERIFY(frame);
            // The whole content scrolls, or the part of it that holds the choices.
            QVERIFY(scroll->widget() == frame->content() || frame->content()->isAncestorOf(scroll));
            // Every control is still there, reached by scrolling.
            QVERIFY(frame->content()->findChild<QPlainTextEdit*>(QStringLiteral("resultBox")));
            QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 ||
                    scroll->verticalScrollBar()->maximum() > 0);
        }
    }
};

int main(int argc, char** argv)
{
    // The same screens wherever the test runs: the 1280×1024 screen the windows open on, a small
    // second one below it, and a 1366×768 laptop screen beside it, less 40 pixels for a panel.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "Large", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Small", "x": 0, "y": 1024, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Laptop", "x": 1280, "y": 0, "width": 1366, "height": 728, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication application(argc, argv);
    TestWindowSizes test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowSizes.moc"
