#include "AppFixture.h"
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "lists/VerificationWindow.h"
#include "makers/Verification.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// A pool whose one thread is held until release(): a check handed to it waits, so that it is as
// slow as the test needs on any machine.
class HeldPool
{
public:
    HeldPool()
    {
        pool.setMaxThreadCount(1);
        pool.start([this] {
            m_started.release();
            m_gate.acquire();
        });
        if (!m_started.tryAcquire(1, 10000))
            qFatal("the held pool did not start");
    }
    ~HeldPool()
    {
        release();
        pool.waitForDone();
    }
    void release()
    {
        if (!m_released) {
            m_gate.release();
            m_released = true;
        }
    }

    QThreadPool pool;

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    bool m_released = false;
};

} // namespace

// The verification window while a check runs: its progress bar and "取消验证".
class TestVerificationWindow : public QObject
{
    Q_OBJECT

private slots:
    void aLongCheckShowsItsProgressAndCanBeCancelled()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(1200, 5));
        VerificationWindow window(*app.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* progress = Find<QProgressBar>(&window, "progressBar");
        auto* cancel = Find<QPushButton>(&window, "cancelButton");
        auto* verify = Find<QPushButton>(&window, "verifyButton");
        QCOMPARE(cancel->text(), QString("取消验证"));
        QVERIFY(!cancel->isVisible());
        QVERIFY(!progress->isVisible());

        Find<QPlainTextEdit>(&window, "betsEdit")->setPlainText("123 456");
        Find<QComboBox>(&window, "periodsBox")->setCurrentText("1000期");
        QSignalSpy finished(&window, &VerificationWindow::verificationFinished);
        HeldPool hold;
        window.useThreadPool(&hold.pool);
        Click(&window, "verifyButton");
        QVERIFY(window.isVerifying());
        QVERIFY(cancel->isVisible());
        QVERIFY(!verify->isEnabled());
        QCOMPARE(BoxText(&window, "resultEdit"), q(kVerifyingText));
        // A check that waits or takes a while shows its progress bar.
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);

        QTest::mouseClick(cancel, Qt::LeftButton);
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(BoxText(&window, "resultEdit"), q(kVerificationCancelled));
        QVERIFY(!progress->isVisible());
        QVERIFY(!cancel->isVisible());
        QVERIFY(verify->isEnabled());
        QVERIFY(app.messages.messages().isEmpty());

        // The next check runs to its end: the bar counted every draw and goes away with it.
        HeldPool again;
        window.useThreadPool(&again.pool);
        Click(&window, "verifyButton");
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
        again.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        QVERIFY(BoxText(&window, "resultEdit").contains("共验证 1000 期"));
        QCOMPARE(progress->maximum(), 1000);
        QCOMPARE(progress->value(), 1000);
        QVERIFY(!progress->isVisible());
        QVERIFY(!cancel->isVisible());
        QVERIFY(verify->isEnabled());
    }

    // "复制结果" copies what the check gave; with nothing there it says so, and the clipboard keeps
    // what it held.
    void copyingTheResult()
    {
        AppFixture app;
        VerificationWindow window(*app.services);
        QGuiApplication::clipboard()->setText("held before");
        ActivateLink(Find<QWidget>(&window, "copyResultLink"));
        QCOMPARE(app.messages.last().text, QString("没有可复制的验证结果：验证结果是空的。"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("held before"));
        Find<QPlainTextEdit>(&window, "resultEdit")->setPlainText("共验证 10 期");
        ActivateLink(Find<QWidget>(&window, "copyResultLink"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("共验证 10 期"));
        QCOMPARE(app.messages.last().text, QString("验证结果已成功复制到剪切板。"));
    }
};

QTEST_MAIN(TestVerificationWindow)
#include "TestVerificationWindow.moc"
