/*
 * Qt Test cases that drive the main window against an AppFixture with settable clocks, a stub
 * service, a stored-draw database and a recording message sink. Most cases set the fixture clocks,
 * open the window with OpenMainWindow, then move the clock and call tickDrawClock by hand, so each
 * label text follows directly from the set time. Answers that arrive asynchronously are awaited
 * with the QTRY_ macros. Responsiveness is measured by starting an EventLoopPause, doing the work,
 * finishing it, and comparing its longest gap with kAnswerBudgetMs. Cases that need a stub page or
 * an unreachable host change the settings and then rebuild the plan service client before the
 * window opens.
 */
#include "AppFixture.h"
#include "EventLoopPause.h"
#include "StubSite.h"
#include "DrawSource.h"
#include "plans/LoginWindow.h"
#include "plans/MainWindow.h"
#include "shell/AppIcon.h"
#include "shell/TrayNotifier.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QTcpServer>
#include <QStringEncoder>
#include <QTcpSocket>

#include <set>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Builds a QDateTime from calendar parts; Qt gives an invalid date or time for out-of-range parts
// rather than rolling them over.
QDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The result of Find is dereferenced at once, so a label with that object name must exist in the
// window.
QString Text(MainWindow* window, const char* label)
{
    return Find<QLabel>(window, label)->text();
}

// The number the stub service holds for one draw; for example, 2016-12-01 with serial 23 is the
// draw the window labels period 161201023.
std::string NumberOf(AppFixture& app, int year, int month, int day, int serial)
{
    return app.service->draws().draw(ToDate(QDate(year, month, day)), serial).number;
}

} // namespace

// Each private slot is one case run by QTEST_MAIN, and each builds its own AppFixture, so no
// clock, service or stored draw carries over between cases.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // At 9:59:50 the last shown draw is 023 and 024 is next. The countdown first names the period
    // and counts to 10:00:00, which is 10 s away. From 10:00:00 it counts the 45 s to 10:00:45,
    // and after that it polls until the draw is published.
    void drawClockRunsThroughADraw()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 9, 59, 50));
        auto window = OpenMainWindow(app, true);
        const QString previous = QString::fromStdString(NumberOf(app, 2016, 12, 1, 23));
        QCOMPARE(Text(window.get(), "numberLabel"), previous);
        QCOMPARE(Text(window.get(), "periodLabel"), QString("第161201023期："));
        QCOMPARE(QString::fromStdString(window->drawTracker().currentPeriod()), QString("161201024"));
        QVERIFY(window->drawClockTimer().isActive());
        QCOMPARE(window->tray().lastBalloon(), QString()); // the first draw raises no balloon

        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("第161201024期:00:00:10"));
        app.clock.set(At(2016, 12, 1, 10, 0, 0));
        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("开奖倒计时:00:00:45"));
        QCOMPARE(window->drawClockTimer().interval(), 1000);

        // Due, but the service has not published it yet: the clock polls every three seconds.
        app.clock.set(At(2016, 12, 1, 10, 0, 45));
        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("正在获取第024期开奖号..."));
        QCOMPARE(window->drawClockTimer().interval(), 3000);
        // The poll is in flight right after the tick; when it returns a draw already on screen,
        // the number stays the same and polling keeps its 3000 ms interval.
        QVERIFY(window->latestDrawPending());
        QTRY_VERIFY(!window->latestDrawPending()); // answered with the draw shown already
        QCOMPARE(Text(window.get(), "numberLabel"), previous);
        QCOMPARE(window->drawClockTimer().interval(), 3000);

        // Moving only the service's clock to the draw time lets the next poll find draw 024, while
        // the window's clock stays where it was.
        app.service->setClockTo(ToLocalTime(At(2016, 12, 1, 10, 0, 45)));
        window->tickDrawClock();
        const QString drawn = QString::fromStdString(NumberOf(app, 2016, 12, 1, 24));
        QTRY_COMPARE(Text(window.get(), "numberLabel"), drawn);
        QCOMPARE(Text(window.get(), "periodLabel"), QString("第161201024期："));
        QCOMPARE(QString::fromStdString(window->drawTracker().currentPeriod()), QString("161201025"));
        // Once the new draw arrives, the period moves on to 025, the timer returns to one-second
        // ticks, a balloon names the draw, and the draw is written to the config database.
        QCOMPARE(window->drawClockTimer().interval(), 1000);
        QCOMPARE(window->tray().lastBalloon(), "第161201024期开奖：" + drawn);
        // recentDraws(1).front() is read as the newest stored row, which must be the draw just
        // fetched.
        const auto stored = app.services->configDb->recentDraws(1).front();
        QCOMPARE(QString::fromStdString(stored.period), QString("161201024"));
        QCOMPARE(QString::fromStdString(stored.number), drawn);
        QCOMPARE(QString::fromStdString(stored.date), QString("2016-12-01"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // The countdown changes its text every second and its kind of text around each draw; the
    // buttons beside it stay where they are.
    void headerButtonsStayPutWhileTheCountdownChanges()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 9, 59, 50));
        auto window = OpenMainWindow(app, true);
        auto* countdown = Find<QLabel>(window.get(), "countdownLabel");
        QWidget* firstButton = Find<QWidget>(window.get(), ToolWindowControl(ToolWindow::TwoStar));
        window->tickDrawClock();
        QCOMPARE(countdown->text(), QString("第161201024期:00:00:10"));
        // Lets the first layout pass run before the button's position is taken as the reference.
        QTest::qWait(0);
        const int place = firstButton->mapTo(window.get(), QPoint(0, 0)).x();
        // Flushes pending layout requests first, so the button position read back reflects the
        // label's new text without waiting for the event loop.
        const auto showsAt = [&] {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return firstButton->mapTo(window.get(), QPoint(0, 0)).x();
        };
        app.clock.set(At(2016, 12, 1, 10, 0, 0));
        window->tickDrawClock();
        QCOMPARE(countdown->text(), QString("开奖倒计时:00:00:45"));
        QCOMPARE(showsAt(), place);
        app.clock.set(At(2016, 12, 1, 10, 0, 45));
        window->tickDrawClock();
        QCOMPARE(countdown->text(), QString("正在获取第024期开奖号..."));
        QCOMPARE(showsAt(), place);
        // Clicking the number label starts a manual refresh, which brings in a fourth kind of
        // countdown text.
        QTest::mouseClick(Find<QLabel>(window.get(), "numberLabel"), Qt::LeftButton);
        QCOMPARE(countdown->text(), QString("正在刷新最新开奖号..."));
        QCOMPARE(showsAt(), place);
        // Every text is whole in the label.
        QVERIFY(countdown->fontMetrics().horizontalAdvance(countdown->text()) <= countdown->contentsRect().width());
    }

    // Serial 120 is the last of the day: at 23:59:50 it is current. After the jump to 00:00:50 on
    // the next day, the tracker moves to 161202001 on a schedule for 2016-12-02, while the period
    // label still shows 120 as the last drawn. The countdown of 00:04:10 places draw 001 at
    // 00:05:00.
    void serial120RollsTheScheduleToTheNextDay()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 23, 59, 50));
        auto window = OpenMainWindow(app, true);
        QCOMPARE(QString::fromStdString(window->drawTracker().currentPeriod()), QString("161201120"));
        app.setClocks(At(2016, 12, 2, 0, 0, 50));
        window->tickDrawClock();
        QTRY_COMPARE(QString::fromStdString(window->drawTracker().currentPeriod()), QString("161202001"));
        QCOMPARE(Text(window.get(), "periodLabel"), QString("第161201120期："));
        QCOMPARE(QString::fromStdString(FormatDate(window->drawTracker().schedule().day())), QString("2016-12-02"));
        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("第161202001期:00:04:10"));
    }

    void trendPageFillsGapsWithoutDuplicates()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 15, 3, 0));
        // 95 of the 100 listed periods are stored already, one of them with its own number.
        const auto listed = app.service->draws().recentPublished(ToLocalTime(app.clock.now()), 100);
        QCOMPARE(listed.size(), std::size_t(100));
        // Indices 7, 27, 47, 67 and 87 are skipped (i % 20 == 7), leaving 95 rows stored. Row 0 is
        // stored with "00000" to show that opening the window does not overwrite an existing row.
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (i % 20 == 7)
                continue;
            const auto& draw = listed[i];
            app.services->configDb->addDrawIfMissing({FormatDate(draw.day), draw.period, i == 0 ? "00000" : draw.number,
                                                      draw.serial});
        }
        QCOMPARE(app.services->configDb->recentDraws(500).size(), std::size_t(95));
        auto window = OpenMainWindow(app, true);
        const auto stored = app.services->configDb->recentDraws(500);
        std::set<std::string> periods;
        for (const auto& draw : stored)
            periods.insert(draw.period);
        // Opening the window fills the five gaps, giving 100 rows and 100 distinct periods.
        // listed[0], stored as "00000", comes back as the last stored row. The tracker's last
        // drawn period is the newest listed one.
        QCOMPARE(stored.size(), std::size_t(100));
        QCOMPARE(periods.size(), std::size_t(100));
        QCOMPARE(QString::fromStdString(stored.back().number), QString("00000")); // stored rows stay as they were
        QCOMPARE(QString::fromStdString(window->drawTracker().lastDrawPeriod()), QString::fromStdString(listed.back().period));
    }

    // A click clears the number to "-----" and shows the refresh text until the answer returns the
    // same number. The balloon set beforehand is still the last one, so a manual refresh raises
    // none.
    void manualRefreshShowsTheDrawAgainWithoutBalloon()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 12, 3, 0));
        auto window = OpenMainWindow(app, true);
        const QString number = Text(window.get(), "numberLabel");
        window->tray().showBalloon("t", "before");
        QTest::mouseClick(Find<QLabel>(window.get(), "numberLabel"), Qt::LeftButton);
        QCOMPARE(Text(window.get(), "numberLabel"), QString("-----"));
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("正在刷新最新开奖号..."));
        QTRY_COMPARE(Text(window.get(), "numberLabel"), number);
        QCOMPARE(window->tray().lastBalloon(), QString("before"));
        QCOMPARE(window->drawClockTimer().interval(), 1000);
    }

    // At 10:00:20 draw 024 is not yet published, so 023 shows. setClocks then moves both clocks to
    // 10:00:45, so the clock's poll and the user's refresh ask for 024 together. The check is that
    // neither of the two answers raises a balloon.
    void manualRefreshDuringTheClocksRequestRaisesNoBalloon()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 10, 0, 20));
        auto window = OpenMainWindow(app, true);
        QCOMPARE(Text(window.get(), "periodLabel"), QString("第161201023期："));
        app.setClocks(At(2016, 12, 1, 10, 0, 45));
        window->tickDrawClock(); // the clock asks for draw 024, which the service has now
        QTest::mouseClick(Find<QLabel>(window.get(), "numberLabel"), Qt::LeftButton); // and the user too
        QTRY_COMPARE(Text(window.get(), "periodLabel"), QString("第161201024期："));
        QTRY_VERIFY(!window->latestDrawPending());
        QCOMPARE(window->tray().lastBalloon(), QString());
    }

    void trendRowsBeforeABadRowAreKept()
    {
        AppFixture app;
        // Builds a trend table of rows 021 to 023, then a row whose period is not a number, then
        // row 024, which would already be drawn at the 10:03 set below.
        QByteArray page = "<html><body><table id=\"cpdata\">";
        for (const char* row : {"161201021</td><td></td><td>11111", "161201022</td><td></td><td>22222",
                                "161201023</td><td></td><td>33333"})
            page += QByteArray("<tr><td>") + row + "</td></tr>";
        page += "<tr><td>broken</td></tr><tr><td>161201024</td><td></td><td>44444</td></tr></table></body></html>";
        StubSite site(page);
        app.settings->set(SettingKeys::ResultsSite, site.url());
        // The plan service client is built from the settings, so it is rebuilt after ResultsSite
        // points at the stub.
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        app.setClocks(At(2016, 12, 1, 10, 3, 0));
        auto window = OpenMainWindow(app, true);
        QCOMPARE(site.requests(), 3); // read again twice, as a failed read is
        QStringList stored;
        for (const auto& draw : app.services->configDb->recentDraws(500))
            stored << QString::fromStdString(draw.period + "=" + draw.number);
        QVERIFY2(stored.contains("161201021=11111") && stored.contains("161201022=22222") &&
                     stored.contains("161201023=33333"),
                 qPrintable(stored.join(' ')));
        QVERIFY(!stored.contains("161201024=44444"));
        // Rows before the broken one are stored once, even though the page was read three times;
        // 024, which comes after the broken row, is dropped with no message shown.
        QCOMPARE(stored.removeDuplicates(), 0);
        QVERIFY(app.messages.messages().isEmpty());
    }

    // A trend page that lists periods still to be drawn: they are not stored, and the countdown
    // stays on the schedule, on the period after the last one drawn.
    void trendRowsNotYetDrawnAreNeitherStoredNorFollowed()
    {
        AppFixture app;
        QByteArray page = "<html><body><table id=\"cpdata\">";
        // Rows 024, 119 and 271231120 are all later than 9:59 on 2016-12-01; the listed order is
        // also mixed, with 119 placed among the earlier rows.
        for (const char* row : {"161201021</td><td></td><td>11111", "161201119</td><td></td><td>55555",
                                "161201022</td><td></td><td>22222", "161201023</td><td></td><td>33333",
                                "161201024</td><td></td><td>44444", "271231120</td><td></td><td>99999"})
            page += QByteArray("<tr><td>") + row + "</td></tr>";
        page += "</table></body></html>";
        StubSite site(page);
        app.settings->set(SettingKeys::ResultsSite, site.url());
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        app.setClocks(At(2016, 12, 1, 9, 59, 0)); // 024 is drawn at 10:00
        auto window = OpenMainWindow(app, true);
        QStringList stored;
        for (const auto& draw : app.services->configDb->recentDraws(500))
            stored << QString::fromStdString(draw.period + "=" + draw.number);
        for (const char* future : {"161201024=44444", "161201119=55555", "271231120=99999"})
            QVERIFY2(!stored.contains(future), qPrintable(stored.join(' ')));
        QVERIFY2(stored.contains("161201021=11111") && stored.contains("161201022=22222"), qPrintable(stored.join(' ')));
        // The tracker stays on 024, the schedule's next period, rather than following a listed
        // future row, and counts the 60 s to 10:00:00.
        QCOMPARE(QString::fromStdString(window->drawTracker().currentPeriod()), QString("161201024"));
        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("第161201024期:00:01:00"));
    }

    void hostileTrendPageKeepsTheWindowResponsive()
    {
        // 200 KB of nested elements: read off the window's thread, without a copy of the open
        // elements for every parse error.
        AppFixture app;
        QByteArray page = "<html><body>";
        // Appends five-byte "<div>" tags to the twelve-byte opening until the page reaches at
        // least 204800 bytes, none of them closed.
        while (page.size() < 200 * 1024)
            page += "<div>";
        StubSite site(page);
        app.settings->set(SettingKeys::ResultsSite, site.url());
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        app.setClocks(At(2016, 12, 1, 10, 3, 0));
        // Opened without the second argument; background work is started by hand only after the
        // pause starts, so the measurement covers the reads alone.
        auto window = OpenMainWindow(app);
        // From the first request to the end of the third read: the reads themselves, not the
        // showing of the window.
        EventLoopPause pause;
        pause.start();
        window->startBackgroundWork();
        QTRY_VERIFY_WITH_TIMEOUT(window->trendLoadFinished(), 15000);
        QVERIFY(pause.finish());
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        // Three requests, as for the broken table: a failed read is retried twice.
        QCOMPARE(site.requests(), 3);
        QVERIFY(app.messages.messages().isEmpty());
    }

    void backgroundFailuresAreSilent()
    {
        AppFixture app;
        QTcpServer closed;
        // Listening and then closing frees a local port that no one serves, so every request to it
        // is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        app.settings->set(SettingKeys::PlanServer, nowhere);
        app.settings->set(SettingKeys::ResultsSite, nowhere);
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        auto window = OpenMainWindow(app, true);
        // With no draw fetched, the number label shows "88888", and the countdown still runs from
        // the fixture clock alone.
        QCOMPARE(Text(window.get(), "numberLabel"), QString("88888"));
        window->tickDrawClock();
        QCOMPARE(Text(window.get(), "countdownLabel"), QString("开奖倒计时:00:00:45"));
        // Gives the refused background requests time to fail before the messages are counted.
        QTest::qWait(100);
        // Only the first plan list, loaded before the window shows, reports its failure.
        QCOMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("错误"));
    }

    // A local server stands in for the presence endpoint, with a 100 ms poll, so the announce,
    // poll and reconnect all happen within the QTRY timeouts.
    void presenceAnnouncesPollsAndReconnects()
    {
        AppFixture app;
        QTcpServer presence;
        QVERIFY(presence.listen(QHostAddress::LocalHost));
        app.settings->set(SettingKeys::PresencePort, static_cast<int>(presence.serverPort()));
        app.settings->set(SettingKeys::PresencePollMs, 100);
        app.setClocks(At(2016, 12, 1, 12, 3, 0));
        auto window = OpenMainWindow(app, true);

        QVERIFY(presence.waitForNewConnection(5000));
        QTcpSocket* first = presence.nextPendingConnection();
        QTRY_VERIFY(first->bytesAvailable() > 0);
        // The first bytes on a new connection are the "RequestConnent|||demo" announcement; a
        // "Poll|||demo" follows on the poll interval.
        QVERIFY(first->readAll().startsWith("RequestConnent|||demo"));
        QTRY_VERIFY(first->bytesAvailable() > 0);
        QVERIFY(first->readAll().contains("Poll|||demo"));

        // A dropped connection comes back within a poll interval or two.
        first->close();
        // Closing the server side of the socket must lead the window to open a new connection,
        // which then announces itself again.
        QTRY_VERIFY_WITH_TIMEOUT(presence.hasPendingConnections(), 2000);
        QTcpSocket* second = presence.nextPendingConnection();
        QTRY_VERIFY(second->bytesAvailable() > 0);
        QVERIFY(second->readAll().startsWith("RequestConnent|||demo"));

        // A notice in GB2312.
        QStringEncoder gb("GB18030");
        // A notice is the "TongZhi|||" prefix followed by GB18030 bytes. The window decodes them
        // and shows the text with the fixed lead line and the Information icon.
        second->write(QByteArray("TongZhi|||") + QByteArray(gb.encode(QStringLiteral("今晚维护"))));
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("通知"));
        QCOMPARE(app.messages.last().text, QString("来自青岚官方的通知：\r\n今晚维护"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Information);

        // Two notices that arrive in one read are two boxes.
        second->write(QByteArray("TongZhi|||") + QByteArray(gb.encode(QStringLiteral("一"))) + "TongZhi|||" +
                      QByteArray(gb.encode(QStringLiteral("二"))));
        QTRY_COMPARE(app.messages.messages().size(), 3);
        QCOMPARE(app.messages.messages()[1].text, QString("来自青岚官方的通知：\r\n一"));
        QCOMPARE(app.messages.messages()[2].text, QString("来自青岚官方的通知：\r\n二"));
        QVERIFY(app.messages.last().posted); // never a box that waits

        // A notice split across two reads is one notice.
        const QByteArray split = QByteArray("TongZhi|||") + QByteArray(gb.encode(QStringLiteral("今晚十点维护")));
        // The prefix is 10 bytes and each of these characters is 2 bytes, so cutting at 13 falls
        // inside the second character. The flush and the 30 ms wait make the two halves arrive as
        // separate reads.
        second->write(split.left(13));
        second->flush();
        QTest::qWait(30);
        second->write(split.mid(13));
        QTRY_COMPARE(app.messages.messages().size(), 4);
        // Nothing more comes of it by the next poll.
        second->readAll();
        QTRY_VERIFY(second->bytesAvailable() > 0);
        QVERIFY(second->readAll().contains("Poll|||demo"));
        QCOMPARE(app.messages.messages().size(), 4);
        QCOMPARE(app.messages.last().text, QString("来自青岚官方的通知：\r\n今晚十点维护"));
    }

    void aFloodOfNoticesIsOneBox()
    {
        // Two hundred posts to one sink leave a single visible box carrying only the newest text.
        // Closing it empties the list. A later post then opens a new box with only its own text.
        DialogMessageSink sink;
        QWidget parent;
        for (int i = 0; i < 200; ++i)
            sink.post(&parent, QStringLiteral("通知"), QStringLiteral("第%1条").arg(i), MessageIcon::Information);
        QCOMPARE(sink.postedBoxes().size(), 1);
        QMessageBox* box = sink.postedBoxes().first();
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains("第199条"));
        QVERIFY(!box->text().contains("第0条")); // the newest only, so the box stays readable
        box->close();
        // The closed box leaves the list through the event loop, so its removal is awaited rather
        // than checked at once.
        QTRY_VERIFY(sink.postedBoxes().isEmpty());
        sink.post(&parent, QStringLiteral("通知"), QStringLiteral("新的"), MessageIcon::Information);
        QCOMPARE(sink.postedBoxes().size(), 1);
        QCOMPARE(sink.postedBoxes().first()->text(), QString("新的"));
        sink.postedBoxes().first()->close();
    }

    // A message box lays out its whole text before it shows: a text of megabytes from outside
    // is shown with its lines elided, and the window goes on answering.
    void aHugeTextInAMessageBoxKeepsTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modal");
        // One line of 1048576 'x' characters, and a text of numbered short lines built until it
        // reaches at least 1048576 characters. Each is tried posted and shown modally.
        const QString line(1 << 20, 'x');
        QString lines;
        while (lines.size() < (1 << 20))
            lines += QStringLiteral("第%1行\n").arg(lines.size());
        QTest::newRow("a line of a megabyte, posted") << line << false;
        QTest::newRow("a megabyte of short lines, posted") << lines << false;
        QTest::newRow("a line of a megabyte, shown") << "无法载入设置：" + line << true;
        QTest::newRow("a megabyte of short lines, shown") << lines << true;
    }
    void aHugeTextInAMessageBoxKeepsTheWindowAnswering()
    {
        QFETCH(QString, text);
        QFETCH(bool, modal);
        DialogMessageSink sink;
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        EventLoopPause pause;
        pause.start();
        QString shown;
        // show() blocks until the box is answered, so a 20 ms timer finds the active modal box,
        // keeps its text and accepts it.
        if (modal) {
            // The box waits for an answer: it is read and closed once it is up.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    shown = box->text();
                    box->accept();
                }
            });
            closer.start(20);
            sink.show(&parent, QStringLiteral("错误"), text, MessageIcon::Error);
        } else {
            // post() returns at once; the box is awaited until visible, and its text is read from
            // it.
            sink.post(&parent, QStringLiteral("通知"), text, MessageIcon::Information);
            QCOMPARE(sink.postedBoxes().size(), 1);
            QTRY_VERIFY(sink.postedBoxes().first()->isVisible());
            shown = sink.postedBoxes().first()->text();
        }
        QVERIFY(pause.finish());
        if (!modal)
            sink.postedBoxes().first()->close();
        const qint64 longestGap = pause.longestMs();
        qInfo("longest pause while a box showed a text of %lld characters: %lld ms", qlonglong(text.size()),
              qlonglong(longestGap));
        QVERIFY2(longestGap <= kAnswerBudgetMs, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));
        QVERIFY(!shown.isEmpty());
        // The shown text must keep the start of the input and stay within kMessageMaxLines lines
        // of at most kMessageLineChars characters, each limit allowing one more.
        QVERIFY(shown.startsWith(text.left(20)));
        const QStringList shownLines = shown.split('\n');
        QVERIFY(static_cast<std::size_t>(shownLines.size()) <= MessageSink::kMessageMaxLines + 1);
        for (const QString& each : shownLines)
            QVERIFY(static_cast<std::size_t>(each.size()) <= MessageSink::kMessageLineChars + 1);
    }

    void noticePushedByThePlanService()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 12, 3, 0));
        auto window = OpenMainWindow(app, true);
        // Waits until the service lists an online user, so the pushed notice has a connected
        // window to reach.
        QTRY_VERIFY(!app.service->onlineUsers().empty());
        QCOMPARE(app.service->pushNotice("系统将于今晚升级"), 1);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().text, QString("来自青岚官方的通知：\r\n系统将于今晚升级"));
    }

    void windowsShowQinglansIcon()
    {
        // The icon must offer 16 and 256 pixel sizes, and the centre pixel of the 16 pixel image
        // must not be fully transparent.
        const QIcon icon = AppIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        const QImage small = icon.pixmap(16, 16).toImage();
        QVERIFY(small.pixelColor(8, 8).alpha() > 0); // drawn, not an empty picture
        AppFixture app;
        MainWindow main(*app.services);
        LoginWindow login(*app.services);
        // Equal cache keys mean that both windows use the very QIcon returned by AppIcon, not a
        // copy loaded separately.
        for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&login)})
            QCOMPARE(window->windowIcon().cacheKey(), icon.cacheKey());
    }

    void closingTakesToolWindowsAndTrayAlong()
    {
        AppFixture app;
        app.setClocks(At(2016, 12, 1, 12, 3, 0));
        auto window = OpenMainWindow(app, true);
        QVERIFY(window->tray().added());
        // A top-level widget that deletes itself on close; QPointer turns null once it is deleted,
        // which is what QTRY_VERIFY(!tool) waits for.
        QPointer<QWidget> tool = new QWidget;
        tool->setAttribute(Qt::WA_DeleteOnClose);
        tool->show();
        QWidget login;
        // A widget with the object name "LoginWindow" must stay visible when the main window
        // closes.
        login.setObjectName("LoginWindow");
        login.show();
        // Keeps the main window alive after close, so its tray and timer can still be inspected.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->close();
        QTRY_VERIFY(!tool);
        QVERIFY(login.isVisible());
        QVERIFY(!window->tray().added());
        QVERIFY(!window->drawClockTimer().isActive());
    }
};

// QTEST_MAIN supplies main, creates the QApplication the widgets need and runs every private slot.
// Because the class is declared in a .cpp file, its moc output is included right after.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
