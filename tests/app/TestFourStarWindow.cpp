/*
 * Drives the four-star window and the pattern picker through named child widgets and checks them
 * against the core functions on the same inputs. Each test makes an AppFixture, adds draws newest
 * first and reads errors from the fixture's message log instead of dialogs. The main test clicks
 * the controls, checks that window.settings() equals a hand-built FourStarSettings, then compares
 * the shown result and kill summary with MakeFourStar and KillSummary. The picker tests open
 * PatternPickerWindow on a plain text box, tick or mark patterns and check what is written back on
 * confirm.
 */
#include "AppFixture.h"
#include "TestSupport.h"
#include "makers/FourStarMakerWindow.h"
#include "makers/PatternPickerWindow.h"
#include "makers/RecentPatternPicker.h"
#include "plans/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// The caller must pass a PatternPickerWindow; the cast is unchecked.
QStringList Ticked(QWidget* picker)
{
    return static_cast<PatternPickerWindow*>(picker)->tickedPatterns();
}

} // namespace

class TestFourStarWindow : public QObject
{
    Q_OBJECT

private slots:
    // The window's clicks and the core call on the same settings give the same list.
    void fourStarAgreesWithTheCore()
    {
        AppFixture app;
        app.addDraws({"12345", "——", "92345", "67801"});
        FourStarMakerWindow window(*app.services);
        window.show();
        // With no settings, every four-digit string is kept: 10^4 = 10000 entries.
        Click(&window, "generateButton");
        QCOMPARE(Find<QLabel>(&window, "resultCount")->text(), QString("共 10000 注"));

        // Each combination row holds one digit, never one another row holds.
        Toggle(&window, "comboFirst", "1");
        // Ticking "2" in the first row unticks "1" there, since a row holds one digit.
        Toggle(&window, "comboFirst", "2");
        QVERIFY(!Find<QAbstractButton>(Find<QWidget>(&window, "comboFirst"), "1")->isChecked());
        // Ticking "2" in the second row unticks it in the first, since a digit lives in one row
        // only.
        Toggle(&window, "comboSecond", "2");
        QVERIFY(!Find<QAbstractButton>(Find<QWidget>(&window, "comboFirst"), "2")->isChecked());
        Toggle(&window, "comboFirst", "1");
        Click(&window, "comboAdd");
        // With the third row still empty, adding is refused and the combos box stays empty.
        QCOMPARE(app.messages.last().text, QString("所选择的数据不完整。"));
        QCOMPARE(BoxText(&window, "combosBox"), QString());
        Toggle(&window, "comboThird", "3");
        Click(&window, "comboAdd");
        QCOMPARE(BoxText(&window, "combosBox"), QString("123"));
        // A successful add clears the third row's tick, ready for the next combination.
        QVERIFY(!Find<QAbstractButton>(Find<QWidget>(&window, "comboThird"), "3")->isChecked());

        // Extractions, "后四" chosen: a missing result is passed over.
        Find<QLineEdit>(&window, "roadPeriods")->setText("4");
        // "——" is passed over; 12345 and 92345 both end in 2345 and give one entry, 67801 gives
        // the other.
        Click(&window, "roadExtract");
        QCOMPARE(BoxText(&window, "roadBox"), QString("2012 1201"));
        Find<QLineEdit>(&window, "periodText")->setText("3");
        Click(&window, "recentExtract");
        // Three periods reach 12345, "——" and 92345; both real draws end in 2345, so one entry
        // stays.
        QCOMPARE(BoxText(&window, "recentBox"), QString("2345"));
        QCOMPARE(Find<QLabel>(&window, "recentCount")->text(), QString("共 1 注"));
        Find<QComboBox>(&window, "fourDigits")->setCurrentIndex(0); // 前四
        Click(&window, "recentExtract");
        // On the front four digits the same draws give two different entries, 1234 and 9234.
        QCOMPARE(BoxText(&window, "recentBox"), QString("1234 9234"));

        Toggle(&window, "sums", "x36");
        Toggle(&window, "spans", "x00");
        Toggle(&window, "sizes", "dadadada");
        Toggle(&window, "parities", "jojojojo");
        Toggle(&window, "edges", "zhongzhongzhongzhong");
        Toggle(&window, "bankerDigits", "9");
        Toggle(&window, "bankerCounts", "bankerCount0");
        Toggle(&window, "bankerCounts", "bankerCount1");
        Click(&window, "generateButton");

        makers::FourStarSettings settings;
        settings.combos = "123";
        settings.roadText = "2012 1201";
        settings.recent = "1234 9234";
        settings.sums = {36};
        settings.spans = {0};
        settings.size = {"大大大大"};
        settings.parity = {"偶偶偶偶"};
        settings.edge = {"中中中中"};
        settings.banker.digits = "9";
        settings.banker.counts = {0, 1};
        // refill records the two extractions and their period counts, so equality also checks that
        // the window kept them.
        settings.refill = {{"roadText", {4, "2345"}}, {"recent", {3, "1234"}}};
        QVERIFY(window.settings() == settings);
        const auto expected = makers::MakeFourStar(settings);
        QVERIFY(expected.ok());
        QCOMPARE(BoxText(&window, "resultBox"), q(expected->result));
        QCOMPARE(Find<QLabel>(&window, "killSummary")->text(), q(makers::KillSummary(expected->kills)));

        // A stopped generation keeps the previous result.
        Toggle(&window, "bankerCounts", "bankerCount0");
        Toggle(&window, "bankerCounts", "bankerCount1");
        Click(&window, "generateButton");
        QCOMPARE(app.messages.last().text, QString("您选择了胆码,但没有选择中出胆数。"));
        // The banker digit 9 is still ticked with no count, so generation is refused and the
        // result box keeps the last result.
        QCOMPARE(BoxText(&window, "resultBox"), q(expected->result));
    }

    void badPeriodsKeepTheBox()
    {
        AppFixture app;
        app.addDraws({"12345"});
        FourStarMakerWindow window(*app.services);
        window.show();
        // Activation is asked for so the focus check below has an active window when the platform
        // grants it.
        window.activateWindow();
        Find<QPlainTextEdit>(&window, "roadBox")->setPlainText("0000");
        auto* periods = Find<QLineEdit>(&window, "roadPeriods");
        periods->setText("1a");
        Click(&window, "roadExtract");
        QCOMPARE(app.messages.last().text, QString("请输入正确的期数。"));
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        // The window's focus goes back to the box (active or not, as the platform decides).
        QCOMPARE(window.focusWidget(), periods);
        QCOMPARE(BoxText(&window, "roadBox"), QString("0000"));
        periods->setText("0");
        // Zero periods are accepted and read no draws, so the box is emptied.
        Click(&window, "roadExtract");
        QCOMPARE(BoxText(&window, "roadBox"), QString());
        // The box holds at most three characters, the recent numbers' box four.
        QCOMPARE(periods->maxLength(), 3);
        QCOMPARE(Find<QLineEdit>(&window, "periodText")->maxLength(), 4);
    }

    // Presets load into the controls every key of the settings file.
    void settingsComeBackFromTheControls()
    {
        // The window is never shown; applySettings and settings() work on hidden controls.
        AppFixture app;
        FourStarMakerWindow window(*app.services);
        makers::FourStarSettings settings;
        settings.rows = {"0123", "", "9", "56789"};
        // The typed text keeps its comma and double space, so the round trip must keep it exactly.
        settings.typed = std::make_optional<std::string>("1234,5678  0000");
        settings.banker.digits = "12";
        settings.banker.counts = {1, 4};
        settings.banker.countMode = makers::CountMode::Repeated;
        settings.banker.groups = "0369 124578";
        settings.banker.groupCounts = {2, 8};
        settings.combos = "123  456";
        settings.sums = {0, 36};
        settings.spans = {9};
        settings.size = {"大小大小"};
        settings.parity = {"奇偶奇偶"};
        settings.edge = {"边边边边", "中中中中"};
        settings.roadText = "0120 2211";
        settings.recent = "1234 5678";
        window.applySettings(settings);
        // Equality across every field shows applySettings fills each control and settings() reads
        // each one back.
        QVERIFY(window.settings() == settings);
        Click(&window, "generateButton");
        // Generating from the applied settings must match a direct core call on the same struct.
        QCOMPARE(BoxText(&window, "resultBox"), q(makers::MakeFourStar(settings)->result));
    }

    void openedFromTheMainWindow()
    {
        AppFixture app;
        app.services->currentUser = QStringLiteral("demo");
        MainWindow main(*app.services);
        main.show();
        // openToolWindow returns the window it opens, checked to be a FourStarMakerWindow with the
        // four-star title.
        QWidget* four = main.openToolWindow(ToolWindow::FourStar);
        QVERIFY(qobject_cast<FourStarMakerWindow*>(four));
        QCOMPARE(four->windowTitle(), QString("青岚四星做号"));
    }

    // The picker ticks what the box holds, marks the recent draws' patterns as the core does and
    // writes the ticked patterns back.
    void pickerMarksAndWritesBack()
    {
        AppFixture app;
        app.addDraws({"12345", "01236", "98765", "56789", "43219", "13579"});
        QPlainTextEdit box;
        box.setPlainText("大大大大大 小小小小小");
        // The picker opens on the box it writes back to; open returns null when it cannot open, as
        // the last test shows.
        QPointer<PatternPickerWindow> picker = PatternPickerWindow::open(*app.services, "大小", &box);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QString("青岚选择大小"));
        QCOMPARE(Find<QListWidget>(picker, "patternList")->count(), 32);
        // The picker starts with ticks on exactly the patterns the box holds.
        QCOMPARE(Ticked(picker), (QStringList{"大大大大大", "小小小小小"}));

        Find<QLineEdit>(picker, "recentPeriods")->setText("1");
        Click(picker, "goButton");
        // One period reads only 12345, whose pattern is "小小小小大", the same one the five-star window
        // extracts from that draw.
        QCOMPARE(Ticked(picker), QStringList{"小小小小大"});

        Find<QLineEdit>(picker, "recentPeriods")->setText("5");
        Click(picker, "goButton");
        // Five periods read the five newest draws and leave out 13579; the core marks two patterns
        // from them.
        const auto expected =
            makers::MarkRecentPatterns(makers::PatternKind::Size, {"12345", "01236", "98765", "56789", "43219"});
        QStringList expectedTicked;
        for (const auto& p : *expected)
            expectedTicked << q(p);
        QCOMPARE(Ticked(picker), expectedTicked);
        QCOMPARE(Ticked(picker).size(), 2);

        Find<QLineEdit>(picker, "recentPeriods")->setText("0");
        Click(picker, "goButton");
        // Zero periods are refused with an error and the ticks from the last marking stay as they
        // were.
        QCOMPARE(app.messages.last().text, QString("期数必须大于0。"));
        QCOMPARE(app.messages.last().title, QString("错误"));
        QCOMPARE(Ticked(picker).size(), 2);

        Click(picker, "confirmButton");
        // Confirm writes the ticked patterns, space-separated, over the box and closes the picker,
        // which then turns null.
        QCOMPARE(box.toPlainText(), expectedTicked.join(' '));
        QTRY_VERIFY(!picker);
    }

    void pickerWithNothingTickedKeepsTheBox()
    {
        AppFixture app;
        // The newest draw 12345 comes before "——", so two periods reach one real draw and the
        // empty period.
        app.addDraws({"12345", "——"});
        QPlainTextEdit box;
        box.setPlainText("奇奇奇奇奇");
        QPointer<PatternPickerWindow> picker = PatternPickerWindow::open(*app.services, "奇偶", &box);
        QCOMPARE(Ticked(picker), QStringList{"奇奇奇奇奇"});
        // A period without a result is passed over, as "提取" passes it.
        Find<QLineEdit>(picker, "recentPeriods")->setText("2");
        Click(picker, "goButton");
        QVERIFY(app.messages.messages().isEmpty());
        // The empty period is passed over without a message and the ticks become the pattern of
        // 12345 alone.
        QCOMPARE(Ticked(picker), QStringList{"奇偶奇偶奇"});
        Click(picker, "clearButton");
        QVERIFY(Ticked(picker).isEmpty());
        Click(picker, "confirmButton");
        // Confirming with nothing ticked leaves the box as it was instead of emptying it.
        QCOMPARE(box.toPlainText(), QString("奇奇奇奇奇"));
        QTRY_VERIFY(!picker);
        // No picker opens for "012路", so open returns null.
        QVERIFY(!PatternPickerWindow::open(*app.services, "012路", &box));
    }
};

// QTEST_MAIN supplies the QApplication these widget tests need; the moc include builds the slots
// declared in this file.
QTEST_MAIN(TestFourStarWindow)
#include "TestFourStarWindow.moc"
