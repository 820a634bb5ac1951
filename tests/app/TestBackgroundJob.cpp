#include "shell/BackgroundJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace qinglan::app;

namespace {

// A window stand-in: it owns its job, as the windows do.
class Owner : public QObject
{
public:
    BackgroundJob<int> job{this};
};

// Work that waits at a gate until the test opens it, so that the order of events is the test's.
struct Gate
{
    std::shared_ptr<QSemaphore> semaphore = std::make_shared<QSemaphore>();
    void open(int n = 1) const { semaphore->release(n); }
    bool wait() const { return semaphore->tryAcquire(1, 10000); }
};

} // namespace

class TestBackgroundJob : public QObject
{
    Q_OBJECT

private slots:
    // The work runs on a pool thread; its result comes back on the owner's thread.
    void deliversOnTheOwnersThread()
    {
        Owner owner;
        QThread* workerThread = nullptr;
        QThread* deliveredOn = nullptr;
        std::optional<int> got;
        owner.job.start(
            [&workerThread] {
                workerThread = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                deliveredOn = QThread::currentThread();
                got = value;
            });
        QVERIFY(owner.job.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
        QCOMPARE(*got, 42);
        QVERIFY(workerThread != QCoreApplication::instance()->thread());
        QCOMPARE(deliveredOn, QCoreApplication::instance()->thread());
        QVERIFY(!owner.job.isRunning());
    }

    // The owner went away while the work ran: nothing is delivered and the worker was told to stop.
    void dropsAfterTheOwnerIsDestroyed()
    {
        QThreadPool pool;
        Gate started, gate;
        auto sawCancel = std::make_shared<std::atomic<bool>>(false);
        bool delivered = false;
        auto* owner = new Owner;
        owner->job.usePool(&pool);
        owner->job.start(
            [started, gate, sawCancel](JobControl& control) {
                started.open();
                gate.wait();
                sawCancel->store(control.cancelled());
                return 1;
            },
            [&delivered](std::optional<int>) { delivered = true; });
        QVERIFY(started.wait());
        delete owner;
        gate.open();
        QVERIFY(pool.waitForDone(10000));
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(sawCancel->load());
    }

    // Only the newest request counts: an older run's result is dropped whether the newer request
    // has started its own work or is still being asked for (a reply on its way).
    void dropsAStaleResult_data()
    {
        QTest::addColumn<bool>("newerRuns");
        QTest::newRow("newer request runs") << true;
        QTest::newRow("newer request still asked") << false;
    }
    void dropsAStaleResult()
    {
        QFETCH(bool, newerRuns);
        Owner owner;
        Gate older;
        std::vector<int> delivered;
        const auto first = owner.job.ask();
        owner.job.run(first, [older] { return older.wait() ? 1 : -1; }, [&](int value) { delivered.push_back(value); });
        const auto second = owner.job.ask();
        QVERIFY(!owner.job.isNewest(first));
        QVERIFY(owner.job.isNewest(second));
        // A reply for the older request that comes only now runs nothing.
        owner.job.run(first, [] { return 3; }, [&](int value) { delivered.push_back(value); });
        if (newerRuns)
            owner.job.run(second, [] { return 2; }, [&](int value) { delivered.push_back(value); });
        older.open();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QTest::qWait(50);
        QCoreApplication::processEvents();
        if (newerRuns)
            QCOMPARE(delivered, std::vector<int>{2});
        else
            QVERIFY(delivered.empty());
    }

    // cancel() reaches the worker through the flag it polls (also as the pointer the core takes),
    // and what the worker hands back is still delivered, marked as a cancelled run.
    void cancelReachesTheWorker()
    {
        Owner owner;
        Gate started;
        std::optional<int> got;
        owner.job.start(
            [started](JobControl& control) {
                started.open();
                QElapsedTimer waited;
                waited.start();
                while (!control.cancelFlag()->load()) {
                    if (waited.elapsed() > 10000)
                        return -1; // never told
                    QThread::msleep(1);
                }
                return control.cancelled() ? 7 : -2;
            },
            [&got](int value) { got = value; });
        QVERIFY(started.wait());
        QVERIFY(!owner.job.lastRunCancelled());
        owner.job.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
        QCOMPARE(*got, 7);
        QVERIFY(owner.job.lastRunCancelled());
    }

    // Progress comes on the owner's thread in the order reported, its last value before the result.
    void progressArrivesInOrder()
    {
        Owner owner;
        constexpr int kSteps = 2000;
        std::vector<int> values;
        std::optional<std::pair<int, int>> range;
        bool onOwnerThread = true;
        int lastBeforeResult = -1;
        bool done = false;
        owner.job.onProgressRange([&](int minimum, int maximum) { range = {minimum, maximum}; });
        owner.job.onProgress([&](int value) {
            onOwnerThread = onOwnerThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            values.push_back(value);
        });
        owner.job.start(
            [](JobControl& control) {
                control.setProgressRange(0, kSteps);
                for (int i = 1; i <= kSteps; ++i) {
                    control.setProgress(i);
                    if (i % 100 == 0)
                        QThread::msleep(2);
                }
                return kSteps;
            },
            [&](int) {
                lastBeforeResult = values.empty() ? -1 : values.back();
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(range.has_value());
        QCOMPARE(range->second, kSteps);
        QVERIFY(onOwnerThread);
        QVERIFY(!values.empty());
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(lastBeforeResult, kSteps);
    }

    // Work that throws hands back nothing: a handler that takes an optional hears of it, one that
    // takes the result is not called.
    void aRunWithoutAResultIsSaid()
    {
        Owner owner;
        std::optional<std::optional<int>> heard;
        owner.job.start([]() -> int { throw std::runtime_error("broken"); }, [&heard](std::optional<int> value) { heard = value; });
        QTRY_VERIFY_WITH_TIMEOUT(heard.has_value(), 10000);
        QVERIFY(!heard->has_value());
        bool called = false;
        owner.job.start([]() -> int { throw std::runtime_error("broken"); }, [&called](int) { called = true; });
        QTRY_VERIFY_WITH_TIMEOUT(!owner.job.isRunning(), 10000);
        QVERIFY(!called);
    }

    // drop(): the run under way is abandoned, its worker told to stop, nothing delivered.
    void dropDeliversNothing()
    {
        Owner owner;
        Gate started, gate;
        auto sawCancel = std::make_shared<std::atomic<bool>>(false);
        bool delivered = false;
        owner.job.start(
            [started, gate, sawCancel](JobControl& control) {
                started.open();
                gate.wait();
                sawCancel->store(control.cancelled());
                return 1;
            },
            [&delivered](std::optional<int>) { delivered = true; });
        QVERIFY(started.wait());
        owner.job.drop();
        QVERIFY(!owner.job.isRunning());
        gate.open();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(sawCancel->load());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "TestBackgroundJob.moc"
