/*
 * Qt Test cases that drive the login, registration and password windows against a fixture whose
 * plan service is a local stub, checking what the user sees, the messages recorded, the saved
 * login and secrets, and the files in the data folder. Each slot builds its own AppFixture, finds
 * child widgets by object name, types and clicks, then polls with QTRY or qWaitFor for signals,
 * messages or files. Slots ending in _data feed rows to the slot of the same stem. The timing
 * cases wrap opening or signing in between EventLoopPause start and finish, and compare its
 * longest gap with kAnswerBudgetMs.
 */
#include "AppFixture.h"
#include "EventLoopPause.h"
#include "StubSite.h"
#include "plans/NoticeText.h"
#include "plans/PlanContent.h"
#include "plans/PasswordWindow.h"
#include "plans/LoginWindow.h"
#include "plans/MainWindow.h"
#include "plans/RegistrationWindow.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qinglan;
using namespace qinglan::app;
using Message = RecordingMessageSink::Message;

namespace {

// Builds a service config whose version answer carries the given server version, update notes and
// welcome, plus two download lines of which only the first is flagged YES. The version tests
// expect only that first URL in configDb->readUpdates().
planserver::PlanServiceConfig WithVersion(std::string version, std::string notes, std::string welcome = {})
{
    planserver::PlanServiceConfig config;
    config.version.serverVersion = std::move(version);
    config.version.updateNotes = std::move(notes);
    config.version.welcome = std::move(welcome);
    config.version.downloadLines = {"1,http://127.0.0.1:1/qinglan-1.2.0.tar.gz,YES", "2,http://127.0.0.1:1/skip,NO"};
    return config;
}

// The window after its connecting count, with the buttons enabled.
LoginWindow* ReadyLogin(AppFixture& app)
{
    // The window has no parent, so the caller owns it: it either deletes it or, through a
    // QPointer, lets the window delete itself after signing in.
    auto* login = new LoginWindow(*app.services);
    login->show();
    auto* button = Find<QPushButton>(login, "loginButton");
    // qWaitFor keeps the event loop running for up to 10 s. qFatal stops the whole run rather than
    // one slot, since no caller can go on without a ready window.
    if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 10000))
        qFatal("the login window never became ready");
    return login;
}

// Fills both boxes and clicks without waiting; callers poll afterwards for the message, signal or
// file they expect.
void SignIn(LoginWindow* login, const QString& account, const QString& password)
{
    Find<QLineEdit>(login, "accountEdit")->setText(account);
    Find<QLineEdit>(login, "passwordEdit")->setText(password);
    QTest::mouseClick(Find<QPushButton>(login, "loginButton"), Qt::LeftButton);
}

} // namespace

class TestLoginWindows : public QObject
{
    Q_OBJECT

private slots:
    void rememberedAccountFillsBothBoxes()
    {
        AppFixture app;
        // The account is remembered in the config database and the password goes to the secret
        // store, the two places the window reads back.
        app.services->configDb->rememberLogin("demo");
        app.secrets.writePassword(QStringLiteral("demo"), QStringLiteral("qinglan"));
        std::unique_ptr<LoginWindow> login(new LoginWindow(*app.services));
        QCOMPARE(Find<QLineEdit>(login.get(), "accountEdit")->text(), QString("demo"));
        // The account is compared at once, so it must be filled during construction; the password
        // is polled, so it may arrive later.
        QTRY_COMPARE(Find<QLineEdit>(login.get(), "passwordEdit")->text(), QString("qinglan"));
        // The title is the literal joined at compile time with the QINGLAN_VERSION macro.
        QCOMPARE(login->windowTitle(), QString("青岚时时彩排名计划(集合)" QINGLAN_VERSION));
    }

    void noRememberedAccountLeavesBoxesEmpty()
    {
        AppFixture app;
        std::unique_ptr<LoginWindow> login(new LoginWindow(*app.services));
        QVERIFY(Find<QLineEdit>(login.get(), "accountEdit")->text().isEmpty());
        QVERIFY(Find<QLineEdit>(login.get(), "passwordEdit")->text().isEmpty());
        // Without show(), the window stays at the first of its five connecting steps with the
        // login button disabled.
        QCOMPARE(Find<QLabel>(login.get(), "statusLabel")->text(), QString("正在连接服务器,请稍候(1/5)..."));
        QVERIFY(!Find<QPushButton>(login.get(), "loginButton")->isEnabled());
    }

    void readmeIsDownloadedIntoTheDataFolder()
    {
        AppFixture app;
        QPointer<LoginWindow> login = ReadyLogin(app);
        QFile readme(app.dir.filePath("Readme.rtf"));
        QTRY_VERIFY(readme.exists());
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // The download must be an RTF file, so the saved bytes must begin with the RTF header.
        QVERIFY(readme.readAll().startsWith("{\\rtf"));
        // Deleting through the QPointer is a no-op if the window has already deleted itself.
        delete login;
    }

    // A notice of any size: only its start is downloaded and read, the main window shows at once
    // with the notice bounded, and a notice whose end is left out says so in its first line.
    void hostileNoticeNeverHoldsUpTheMainWindow_data()
    {
        QTest::addColumn<QByteArray>("notice");
        // Regular expressions are anchored with ^ and $, so the note must be the whole first line.
        QTest::addColumn<QString>("note"); // the pattern of the pane's first line; empty: no note
        QTest::addColumn<QString>("shows");
        const QByteArray head = "{\\rtf1\\ansi\\ansicpg936 ";
        // cut accepts any KB count, while cutAtTheBound pins the count the picture rows must name
        // when the notice passes kNoticeMaxBytes.
        const QString cut = QStringLiteral("^公告过长，只显示了前 \\d+ KB。$");
        const QString cutAtTheBound = QStringLiteral("^公告过长，只显示了前 1024 KB。$");
        // A single 64 KB paragraph expects no note but text ending in an ellipsis, so here the
        // pane's length limit, not the notice size, cuts the text.
        QTest::newRow("64 KB in one paragraph") << head + QByteArray(64 * 1024, 'x') + "}" << "" << "xxx…";
        QByteArray paragraphs = head;
        // A fixed short RTF paragraph is repeated until the text reaches at least 64 KB.
        while (paragraphs.size() < 64 * 1024)
            paragraphs += "{\\b \\'b9\\'ab\\'b8\\'e6}abcdefg\\par ";
        QTest::newRow("64 KB of short paragraphs") << paragraphs + "}" << cut << "公告abcdefg";
        // A picture fills the notice up to the bound; the text after it is still shown.
        const auto filled = [&head](qsizetype size) {
            const QByteArray tail = "}end}";
            const QByteArray start = head + "{\\pict ";
            return start + QByteArray(size - start.size() - tail.size(), '0') + tail;
        };
        QTest::newRow("exactly the bound") << filled(kNoticeMaxBytes) << "" << "end";
        // One byte past the bound must bring the note naming 1024 KB while the text after the
        // picture still shows.
        QTest::newRow("one byte past the bound") << filled(kNoticeMaxBytes + 1) << cutAtTheBound << "end";
        QByteArray eight = paragraphs;
        // Doubling from just over 64 KB passes 8 MB after seven rounds (64 KB × 2^7 = 8 MB), so
        // the row ends slightly above 8 MB.
        while (eight.size() < 8 * 1024 * 1024)
            eight += eight;
        QTest::newRow("8 MB") << eight + "}" << cut << "公告abcdefg";
        // Here end lies past the kept start, so the row checks the note and the timing rather than
        // the text.
        QTest::newRow("8 MB of picture") << filled(8 * 1024 * 1024) << cutAtTheBound << "";
    }
    void hostileNoticeNeverHoldsUpTheMainWindow()
    {
        QFETCH(QByteArray, notice);
        QFETCH(QString, note);
        QFETCH(QString, shows);
        // The temporary directory holds the notice that the stub server is told to serve through
        // config.readmeFile.
        QTemporaryDir served;
        QFile file(served.filePath("Readme.rtf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(notice);
        file.close();
        planserver::PlanServiceConfig config;
        config.readmeFile = file.fileName().toStdString();
        AppFixture app(config);
        QPointer<LoginWindow> login = ReadyLogin(app);
        // Only the start and one byte more are kept: the file says whether the notice goes on.
        const QString saved = app.dir.filePath("Readme.rtf");
        // Worked: the 64 KB rows keep the whole file, while the 8 MB rows keep kNoticeMaxBytes + 1
        // bytes. The 20 s timeout leaves room for the largest download.
        const qint64 kept = std::min<qint64>(notice.size(), qint64(kNoticeMaxBytes) + 1);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(saved).size(), kept, 20000);
        delete login;

        EventLoopPause pause;
        // Starting before OpenMainWindow puts the window's construction inside the measured span.
        pause.start();
        auto window = OpenMainWindow(app);
        // The notice is read on a worker; showing it counts too.
        QTRY_VERIFY_WITH_TIMEOUT(!Find<QTextBrowser>(window.get(), "contentPane")->toPlainText().startsWith("　　正在连接服务器"), 20000);
        QVERIFY(pause.finish());
        const qint64 longestGap = pause.longestMs();
        qInfo("longest pause while the main window opened with this notice: %lld ms", qlonglong(longestGap));
        // Read and parsed on a worker, the notice leaves the window its usual budget.
        const qint64 budget = kAnswerBudgetMs;
        QVERIFY2(longestGap <= budget, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));

        const QString pane = Find<QTextBrowser>(window.get(), "contentPane")->toPlainText();
        // section keeps the text before the first newline, which is where a cut notice puts its
        // note.
        const QString first = pane.section('\n', 0, 0);
        if (note.isEmpty())
            QVERIFY2(!first.startsWith("公告过长"), qPrintable(first.left(100)));
        else
            QVERIFY2(QRegularExpression(note).match(first).hasMatch(), qPrintable(first.left(100)));
        QVERIFY2(pane.contains(shows), qPrintable(pane.left(100)));
        // The pane may hold at most kPaneMaxChars plus 40 characters, however large the notice.
        QVERIFY(static_cast<std::size_t>(pane.size()) <= kPaneMaxChars + 40);
    }

    // Signing in, as the program does it: the main window made, shown and loading, with or
    // without a notice of the largest size read. The window never stands still past its budget.
    void signInNeverFreezes_data()
    {
        QTest::addColumn<int>("noticeBytes"); // 0: no notice
        QTest::newRow("no notice") << 0;
        // This is the largest file the download keeps, as measured by the previous test.
        QTest::newRow("a notice of 1 MB") << int(kNoticeMaxBytes) + 1;
    }
    void signInNeverFreezes()
    {
        QFETCH(int, noticeBytes);
        AppFixture app;
        QPointer<LoginWindow> login = ReadyLogin(app);
        QFile file(app.dir.filePath("Readme.rtf"));
        // Once the login window's own download is in, the notice is the one the row asks for.
        QTRY_VERIFY_WITH_TIMEOUT(file.exists(), 20000);
        QVERIFY(file.remove());
        if (noticeBytes > 0) {
            QByteArray notice = "{\\rtf1\\ansi\\ansicpg936 ";
            while (notice.size() < noticeBytes)
                notice += "{\\b \\'b9\\'ab\\'b8\\'e6}abcdefg\\par ";
            QVERIFY(file.open(QIODevice::WriteOnly));
            // left trims the last repeated paragraph, so the file is exactly noticeBytes long.
            file.write(notice.left(noticeBytes));
            file.close();
        }
        std::unique_ptr<MainWindow> window;
        // Connected before signing in, so making, showing and starting the main window all happen
        // inside the measured span, in the same order the program uses.
        QObject::connect(login.data(), &LoginWindow::signedIn, [&] {
            app.services->currentUser = QStringLiteral("demo");
            window = std::make_unique<MainWindow>(*app.services);
            window->show();
            window->startBackgroundWork();
        });
        EventLoopPause pause;
        pause.start();
        SignIn(login, "demo", "qinglan");
        // Both the trend load and the pane must finish before the pause ends; otherwise a late
        // stall could go unmeasured.
        QTRY_VERIFY_WITH_TIMEOUT(window && window->trendLoadFinished(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Find<QTextBrowser>(window.get(), "contentPane")->toPlainText().startsWith("　　正在连接服务器"), 20000);
        QVERIFY(pause.finish());
        qInfo("longest pause while signing in: %lld ms", qlonglong(pause.longestMs()));
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs,
                 qPrintable(QStringLiteral("the window stood still for %1 ms").arg(pause.longestMs())));
    }

    // Readme.rtf in the data folder is a FIFO whose writer stays but never writes: refused
    // unread, the main window opens at once and shows the welcome instead. A watchdog lets a
    // waiting reader go after 5 s, so that a window that waited fails instead of hanging.
    void noticeThatIsNoRegularFileIsRefusedAtOnce()
    {
        AppFixture app;
        const QByteArray path = QFile::encodeName(app.dir.filePath("Readme.rtf"));
        // A named pipe readable and writable only by its owner takes the readme's place in the
        // data folder.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // On Linux, O_RDWR opens a FIFO without waiting for a reader and keeps a writer attached,
        // so a reader never sees end of file.
        const int writer = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        std::promise<void> opened;
        std::atomic<bool> released{false};
        // If the future is not satisfied within 5 s, the watchdog closes the writer so that a
        // blocked reader gets end of file, and it sets released to mark the failure.
        std::thread watchdog([&released, writer, done = opened.get_future()] {
            if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
                released = true;
                ::close(writer);
            }
        });
        auto window = OpenMainWindow(app);
        const bool welcomed = QTest::qWaitFor(
            [&] { return Find<QTextBrowser>(window.get(), "contentPane")->toPlainText().contains("欢迎使用青岚排名计划集合版"); },
            5000);
        // set_value ends the watchdog's wait early. join must come before released is read, and
        // the writer is closed here only if the watchdog did not already close it.
        opened.set_value();
        watchdog.join();
        if (!released)
            ::close(writer);
        QVERIFY2(!released, "opening the main window waited for the notice's writer");
        QVERIFY(welcomed);
    }

    void demoAccountSignsIn()
    {
        AppFixture app;
        QPointer<LoginWindow> login = ReadyLogin(app);
        QSignalSpy signedIn(login.data(), &LoginWindow::signedIn);
        Find<QLineEdit>(login, "accountEdit")->setText("demo");
        Find<QLineEdit>(login, "passwordEdit")->setText("qinglan");
        // Pressing Return in the password box must sign in just as the button does.
        QTest::keyClick(Find<QLineEdit>(login, "passwordEdit"), Qt::Key_Return); // Enter signs in too
        QTRY_COMPARE(signedIn.count(), 1);
        QCOMPARE(app.services->currentUser, QString("demo"));
        QCOMPARE(QString::fromStdString(app.services->configDb->readLogin().value()), QString("demo"));
        QString remembered;
        app.secrets.readPassword("demo", [&](const QString& password) { remembered = password; });
        QCOMPARE(remembered, QString("qinglan"));
        QTRY_VERIFY(!login); // the login window closes itself
        // A successful sign-in records no message box.
        QVERIFY(app.messages.messages().isEmpty());
    }

    void wrongPasswordShowsTheServerReply()
    {
        AppFixture app;
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        QSignalSpy signedIn(login.get(), &LoginWindow::signedIn);
        SignIn(login.get(), "demo", "wrong");
        QTRY_COMPARE(app.messages.messages().size(), 1);
        const Message message = app.messages.last();
        QCOMPARE(message.title, QString("提示"));
        QVERIFY2(message.text.startsWith("登录失败，请检查网络是否畅通。\r\n\r\n"), qPrintable(message.text));
        QVERIFY(message.text.size() > QString("登录失败，请检查网络是否畅通。\r\n\r\n").size());
        QCOMPARE(signedIn.count(), 0);
        QVERIFY(login->isVisible());
        // A failed sign-in remembers nothing.
        QVERIFY(!app.services->configDb->readLogin().has_value());
    }

    void refusedInputSendsNothing_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << "de'mo" << "qinglan" << "登录失败。";
        QTest::newRow("empty password") << "demo" << "" << "请填写帐号和密码。";
    }
    void refusedInputSendsNothing()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, text);
        AppFixture app;
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        SignIn(login.get(), account, password);
        // Compared at once, not polled, so the message must be recorded during the click itself.
        QCOMPARE(app.messages.messages().size(), 1); // at once: no request was made
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(app.messages.last().text, text);
        QCOMPARE(app.messages.last().icon, MessageIcon::Information);
    }

    // With no qinglan-update program beside the application, a newer server version gives an error
    // naming it. The database stays open, the first download URL is still recorded, and the window
    // becomes usable.
    void newerVersionWithoutUpdaterIsAnError()
    {
        AppFixture app(WithVersion("9.9.9", "修正了若干问题"));
        std::unique_ptr<LoginWindow> login(new LoginWindow(*app.services));
        login->show();
        QTRY_VERIFY_WITH_TIMEOUT(!app.messages.messages().isEmpty(), 10000);
        QCOMPARE(app.messages.last().title, QString("错误"));
        QVERIFY(app.messages.last().text.contains("qinglan-update"));
        QVERIFY(app.services->configDb); // still open: nothing handed over
        QCOMPARE(app.services->configDb->readUpdates(),
                 (std::vector<std::string>{"http://127.0.0.1:1/qinglan-1.2.0.tar.gz"}));
        QTRY_VERIFY(Find<QPushButton>(login.get(), "loginButton")->isEnabled());
    }

    void newerVersionHandsOverToTheUpdater()
    {
        AppFixture app(WithVersion("9.9.9", "修正了若干问题"));
        // The program folder must exist before the updater script can be written into it.
        QDir().mkpath(app.services->programDir);
        const QString marker = app.dir.filePath("updater-ran");
        QFile script(QDir(app.services->programDir).filePath("qinglan-update"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its arguments into the marker file; the path is single-quoted for the
        // shell.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        // The owner must be able to execute the script, or the window cannot start it.
        script.setPermissions(script.permissions() | QFile::ExeOwner);

        QPointer<LoginWindow> login = new LoginWindow(*app.services);
        QSignalSpy handedOver(login.data(), &LoginWindow::handedOverToUpdater);
        login->show();
        QTRY_COMPARE_WITH_TIMEOUT(handedOver.count(), 1, 10000);
        // The config database must already be closed when the hand-over signal fires.
        QVERIFY(!app.services->configDb); // closed before the updater starts
        QTRY_VERIFY(QFile::exists(marker));
        QTRY_VERIFY(!login);
        QVERIFY(app.messages.messages().isEmpty());
    }

    void versionHandedOverBeforeIsToldOnceAndNotHandedOverAgain()
    {
        AppFixture app(WithVersion("9.9.9", "修正了若干问题"));
        // Marks the server's version as already handed over, so neither run may hand over again.
        app.settings->set(SettingKeys::HandedOverVersion, QStringLiteral("9.9.9"));
        for (int run = 0; run < 2; ++run) {
            QPointer<LoginWindow> login = ReadyLogin(app);
            // A fixed wait: there is no signal to wait on once both runs of the version check have
            // answered.
            QTest::qWait(500); // both runs of the check have answered
            QVERIFY(login);   // not handed over: the window stays
            QVERIFY(app.services->configDb);
            delete login;
        }
        QCOMPARE(app.messages.messages().size(), 1); // told once, not at every start
        QCOMPARE(app.messages.last().title, QString("提示"));
        QVERIFY(app.messages.last().text.contains("9.9.9"));
        // The message names the version and the updates folder, written with native separators.
        QVERIFY(app.messages.last().text.contains(QDir::toNativeSeparators(app.dir.filePath("updates"))));
    }

    void loginHttpErrorIsALoginFailure()
    {
        AppFixture app;
        // The stub answers every request with a 500 status and an HTML body.
        StubSite broken("<html>server error</html>", "500 Internal Server Error");
        app.settings->set(SettingKeys::PlanServer, broken.url());
        // The client is rebuilt from the settings, since changing the setting alone does not reach
        // the existing planService.
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        // Messages from the version check against the broken stub are cleared, so only the
        // sign-in's message is counted.
        app.messages.clear();
        SignIn(login.get(), "demo", "qinglan");
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(app.messages.last().icon, MessageIcon::Information);
        QVERIFY2(app.messages.last().text.startsWith("登录失败，请检查网络是否畅通。\r\n\r\n"),
                 qPrintable(app.messages.last().text));
        QVERIFY(app.messages.last().text.size() > QString("登录失败，请检查网络是否畅通。\r\n\r\n").size());
    }

    void versionChecks_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<QString>("message");
        // An empty message column means no message may appear; a newer version without notes must
        // never start an update.
        QTest::newRow("same version, no notes") << QINGLAN_VERSION << "" << "" << "";
        QTest::newRow("newer without notes never updates") << "9.9.9" << "" << "" << "";
        // When notes are present, the welcome is not shown even if one is set.
        QTest::newRow("same version with notes: no welcome") << QINGLAN_VERSION << "说明" << "你好" << "";
        QTest::newRow("welcome") << QINGLAN_VERSION << "" << "欢迎使用" << "欢迎使用";
    }
    void versionChecks()
    {
        QFETCH(QString, version);
        QFETCH(QString, notes);
        QFETCH(QString, welcome);
        QFETCH(QString, message);
        AppFixture app(WithVersion(version.toStdString(), notes.toStdString(), welcome.toStdString()));
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        if (!message.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!app.messages.messages().isEmpty(), 15000);
        // Both runs of the check (after the download and after the count) have answered.
        QTest::qWait(500);
        QVERIFY(app.services->configDb);
        if (message.isEmpty()) {
            QVERIFY(app.messages.messages().isEmpty());
        } else {
            QCOMPARE(app.messages.messages().size(), 1); // shown once, not once per run
            QCOMPARE(app.messages.last().title, QString("青岚排名计划集合版"));
            QCOMPARE(app.messages.last().text, message);
        }
        // Every row records exactly one update URL, the one flagged YES.
        QCOMPARE(app.services->configDb->readUpdates().size(), std::size_t(1));
    }

    void closingDuringTheVersionWaitEndsQuietly()
    {
        AppFixture app;
        // A server that accepts and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        app.settings->set(SettingKeys::PlanServer, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        // A 60 s wait keeps the version check open long after the window is closed.
        app.settings->set(SettingKeys::VersionCheckWaitMs, 60000);
        app.services->planService = std::make_unique<net::PlanServiceClient>(PlanServiceConfigFrom(*app.settings));
        QPointer<LoginWindow> login = new LoginWindow(*app.services);
        login->show();
        QTRY_VERIFY(Find<QPushButton>(login, "loginButton")->isEnabled()); // the count ended, the check waits
        login->close();
        // Closing makes the window delete itself. No message may follow within 100 ms, and the
        // database stays open.
        QTRY_VERIFY(!login);
        QTest::qWait(100);
        QVERIFY(app.messages.messages().isEmpty());
        QVERIFY(app.services->configDb);
    }

    void registration_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("registered");
        // The account mixes Chinese characters and digits, and the password carries & and =, which
        // must arrive as typed.
        QTest::newRow("new account") << "新用户01" << "pass&w=rd" << "pass&w=rd" << "注册" << "恭喜您，注册成功。" << true;
        QTest::newRow("taken") << "demo" << "abc" << "abc" << "错误" << "用户名已存在，请重新填写。" << false;
        QTest::newRow("blank in name") << "new user" << "abc" << "abc" << "提示" << "用户名只能用中英文或数字。" << false;
        QTest::newRow("repeat differs") << "someone" << "abc" << "abd" << "提示" << "两次输入的密码不一致,请重新填写。"
                                        << false;
    }
    void registration()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, registered);
        AppFixture app;
        QPointer<RegistrationWindow> window = new RegistrationWindow(*app.services);
        window->show();
        QSignalSpy done(window.data(), &RegistrationWindow::registered);
        Find<QLineEdit>(window, "accountEdit")->setText(account);
        Find<QLineEdit>(window, "passwordEdit")->setText(password);
        Find<QLineEdit>(window, "repeatEdit")->setText(repeated);
        QTest::mouseClick(Find<QPushButton>(window, "registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app.messages.messages().size(), 1);
        QCOMPARE(app.messages.last().title, title);
        QCOMPARE(app.messages.last().text, text);
        QCOMPARE(done.count(), registered ? 1 : 0);
        if (registered) {
            // The registered signal carries the account, then the password.
            QCOMPARE(done.first().at(0).toString(), account);
            QCOMPARE(done.first().at(1).toString(), password);
            QTRY_VERIFY(!window);
        } else {
            QVERIFY(window->isVisible());
            // A window that refused the input stays open and is deleted here.
            delete window;
        }
    }

    void registeredAccountFillsTheLoginWindowAndSignsIn()
    {
        AppFixture app;
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        ActivateLink(Find<QLabel>(login.get(), "registerLink"));
        // Looks first among qApp's children, then over the top-level widgets, keeping the first
        // RegistrationWindow found.
        auto* registration = qApp->findChild<RegistrationWindow*>();
        if (!registration) {
            for (auto* widget : QApplication::topLevelWidgets())
                registration = registration ? registration : qobject_cast<RegistrationWindow*>(widget);
        }
        QVERIFY(registration);
        Find<QLineEdit>(registration, "accountEdit")->setText("zhang");
        Find<QLineEdit>(registration, "passwordEdit")->setText("s3cret-Pw");
        Find<QLineEdit>(registration, "repeatEdit")->setText("s3cret-Pw");
        QTest::mouseClick(Find<QPushButton>(registration, "registerButton"), Qt::LeftButton);
        // After registering, the login window's boxes take the new account and password.
        QTRY_COMPARE(Find<QLineEdit>(login.get(), "accountEdit")->text(), QString("zhang"));
        QCOMPARE(Find<QLineEdit>(login.get(), "passwordEdit")->text(), QString("s3cret-Pw"));
        QSignalSpy signedIn(login.get(), &LoginWindow::signedIn);
        QTest::mouseClick(Find<QPushButton>(login.get(), "loginButton"), Qt::LeftButton);
        QTRY_COMPARE(signedIn.count(), 1);
        // The window deletes itself after signing in, so the unique_ptr gives up ownership to
        // avoid deleting it twice.
        login.release(); // closed and deleted by itself

        // The password is in the secret store only, in no file of the data folder.
        QDirIterator files(app.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        int checked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("s3cret-Pw"), qPrintable(file.fileName()));
            ++checked;
        }
        QVERIFY(checked >= 2); // Config.db and settings.ini at least
    }

    void passwordChange()
    {
        AppFixture app;
        app.services->currentUser = "demo";
        app.services->configDb->rememberLogin("demo");
        // Clears messages, opens a fresh PasswordWindow, submits, and returns the last message, or
        // an empty Message if none appears within 10 s.
        const auto change = [&](const QString& oldPassword, const QString& newPassword) {
            app.messages.clear();
            QPointer<PasswordWindow> window = new PasswordWindow(*app.services);
            window->show();
            Find<QLineEdit>(window, "oldPasswordEdit")->setText(oldPassword);
            Find<QLineEdit>(window, "newPasswordEdit")->setText(newPassword);
            Find<QLineEdit>(window, "repeatEdit")->setText(newPassword);
            QTest::mouseClick(Find<QPushButton>(window, "submitButton"), Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return !app.messages.messages().isEmpty(); }, 10000))
                return Message{};
            const Message message = app.messages.last();
            delete window;
            return message;
        };

        Message message = change("wrong", "n3w");
        QCOMPARE(message.text, QString("旧密码不正确。"));
        QCOMPARE(message.title, QString("提示"));

        // The old password is the demo account's, so this change succeeds; the & and = must
        // survive both the server and the secret store.
        message = change("qinglan", "n3w&=");
        QCOMPARE(message.text, QString("密码修改成功"));
        QCOMPARE(message.title, QString("修改密码"));
        QString remembered;
        app.secrets.readPassword("demo", [&](const QString& password) { remembered = password; });
        QCOMPARE(remembered, QString("n3w&="));

        // The server took the new password as typed.
        std::unique_ptr<LoginWindow> login(ReadyLogin(app));
        QSignalSpy signedIn(login.get(), &LoginWindow::signedIn);
        SignIn(login.get(), "demo", "n3w&=");
        QTRY_COMPARE(signedIn.count(), 1);
        login.release();
    }

    void passwordChangeInputChecks()
    {
        AppFixture app;
        app.services->currentUser = "demo";
        std::unique_ptr<PasswordWindow> window(new PasswordWindow(*app.services));
        // Submitting with empty boxes on a window that is never shown gives an error message at
        // once, with no request.
        QTest::mouseClick(Find<QPushButton>(window.get(), "submitButton"), Qt::LeftButton);
        QCOMPARE(app.messages.last().text, QString("请填写完整的密码。"));
        QCOMPARE(app.messages.last().title, QString("错误"));
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestLoginWindows)
#include "TestLoginWindows.moc"
