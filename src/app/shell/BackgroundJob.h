#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qinglan::app {

// What a worker sees of its run: whether it is asked to stop, and where its progress goes.
class JobControl
{
public:
    virtual ~JobControl() = default;

    // True once the window cancelled this run, asked for a newer one, or went away: the worker
    // stops at its next look and hands back what it has.
    bool cancelled() const { return m_cancel->load(); }
    // The same flag, for core functions that poll one.
    const std::atomic<bool>* cancelFlag() const { return m_cancel.get(); }

    // Delivered on the window's thread, in the order given; the last value always arrives, some
    // in between may be skipped when they come faster than a window can show them.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgress(int value) = 0;

protected:
    explicit JobControl(std::shared_ptr<std::atomic<bool>> cancel) : m_cancel(std::move(cancel)) {}

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

// Long work of a window, off the window's thread: start() runs a function on a thread pool and
// hands its one result to a handler on the owner's thread, only while the owner exists and only
// if no newer request was asked for meanwhile (ask(): the newest request is the one that counts,
// also when it is still on the network and its work not begun). cancel() raises the flag the
// worker polls and still delivers what it hands back; drop() raises it and delivers nothing.
//
// The job belongs to its owner (a member of the window, or of an object the window owns) and is
// used on the owner's thread. The handler is called with the result; a handler that takes
// std::optional<Result> is also told, with nullopt, of a run that ended without one (the work
// threw).
template <typename Result>
class BackgroundJob
{
public:
    using Ticket = quint64;

    explicit BackgroundJob(QObject* owner) : m_owner(owner) {}
    ~BackgroundJob() { drop(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Where the work runs: the shared pool unless a test holds its own.
    void usePool(QThreadPool* pool) { m_pool = pool; }
    // The progress a worker reports, on the owner's thread.
    void onProgressRange(std::function<void(int, int)> handler) { m_progressRange = std::move(handler); }
    void onProgress(std::function<void(int)> handler) { m_progress = std::move(handler); }

    // A new request: whatever was asked or running before is no longer wanted (its worker is asked
    // to stop and its result dropped).
    Ticket ask()
    {
        abandonRun();
        return ++m_newest;
    }
    bool isNewest(Ticket ticket) const { return ticket == m_newest; }

    // ask() and run() at once.
    template <typename Work, typename Done>
    void start(Work work, Done done)
    {
        run(ask(), std::move(work), std::move(done));
    }

    // Runs work() or work(JobControl&) for the request ticket; a stale ticket runs nothing.
    template <typename Work, typename Done>
    void run(Ticket ticket, Work work, Done done)
    {
        if (ticket != m_newest)
            return;
        abandonRun();
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        auto* watcher = new QFutureWatcher<Result>(m_owner);
        m_run = Run{watcher, cancel};
        QObject::connect(watcher, &QFutureWatcherBase::progressRangeChanged, watcher, [this](int minimum, int maximum) {
            if (m_progressRange)
                m_progressRange(minimum, maximum);
        });
        QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher, [this](int value) {
            if (m_progress)
                m_progress(value);
        });
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [this, watcher, ticket, done = std::move(done)]() mutable {
                             if (m_run.watcher != watcher || ticket != m_newest)
                                 return;
                             m_lastCancelled = m_run.cancel->load();
                             m_run = Run{};
                             watcher->deleteLater();
                             QFuture<Result> future = watcher->future();
                             std::optional<Result> result;
                             if (!future.isCanceled() && future.resultCount() > 0)
                                 result.emplace(future.takeResult());
                             deliver(done, std::move(result));
                         });
        QThreadPool* pool = m_pool ? m_pool : QThreadPool::globalInstance();
        watcher->setFuture(QtConcurrent::run(pool, [work = std::move(work), cancel](QPromise<Result>& promise) {
            Control control(promise, cancel);
            if constexpr (std::is_invocable_v<const Work&, JobControl&>)
                promise.addResult(work(control));
            else
                promise.addResult(work());
        }));
    }

    // Asks the running worker to stop; what it hands back is still delivered.
    void cancel()
    {
        if (m_run.cancel)
            m_run.cancel->store(true);
    }
    // Nothing asked or running is wanted any more: the worker is asked to stop, nothing is delivered.
    void drop()
    {
        abandonRun();
        ++m_newest;
    }

    // A run is under way and its result not yet delivered.
    bool isRunning() const { return !m_run.watcher.isNull(); }
    // Whether the run last delivered had been cancelled (read in the handler).
    bool lastRunCancelled() const { return m_lastCancelled; }

private:
    class Control final : public JobControl
    {
    public:
        Control(QPromise<Result>& promise, std::shared_ptr<std::atomic<bool>> cancel)
            : JobControl(std::move(cancel)), m_promise(promise)
        {
        }
        void setProgressRange(int minimum, int maximum) override { m_promise.setProgressRange(minimum, maximum); }
        void setProgress(int value) override { m_promise.setProgressValue(value); }

    private:
        QPromise<Result>& m_promise;
    };

    struct Run
    {
        QPointer<QFutureWatcher<Result>> watcher;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    template <typename Done>
    static void deliver(Done& done, std::optional<Result> result)
    {
        if constexpr (std::is_invocable_v<Done&, std::nullopt_t>) { // the handler takes std::optional<Result>
            done(std::move(result));
        } else {
            if (result)
                done(std::move(*result));
        }
    }

    // The worker ends soon on its own copy; a run still queued in the pool never starts.
    void abandonRun()
    {
        if (m_run.cancel)
            m_run.cancel->store(true);
        if (QFutureWatcher<Result>* watcher = m_run.watcher) {
            watcher->disconnect();
            watcher->future().cancel();
            watcher->deleteLater();
        }
        m_run = Run{};
    }

    QObject* m_owner;
    QThreadPool* m_pool = nullptr;
    std::function<void(int, int)> m_progressRange;
    std::function<void(int)> m_progress;
    Run m_run;
    Ticket m_newest = 0;
    bool m_lastCancelled = false;
};

} // namespace qinglan::app
