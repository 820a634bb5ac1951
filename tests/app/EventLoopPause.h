#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>

// The longest a window may stand still: 0.2 s, about when a user notices. Sanitizer builds run
// several times slower and get a second.
#ifdef QINGLAN_SANITIZED
inline constexpr qint64 kAnswerBudgetMs = 1000;
#else
inline constexpr qint64 kAnswerBudgetMs = 200;
#endif

// A wall gap between two ticks this long is a window blocked (a sleep, a blocking read, a wait for
// another thread or process), not one slowed by a busy machine: with two builds and six busy loops
// beside the tests on two cores, gaps of 2 s came while the thread's own work stayed under 0.1 s.
inline constexpr qint64 kStuckMs = 25 * kAnswerBudgetMs;

// How long the window stopped answering while some work ran, on its own account: measured between
// the ticks of a 10 ms timer, from start() until finish(). finish() first lets ten more ticks
// pass, so that work the event loop does after the awaited result (layout, painting) is measured
// too.
//
// Not the wall time between two ticks: on a busy machine the window's thread waits for a CPU, and
// the ticks come late without the window doing anything wrong. What counts is the window thread's
// own CPU time between two ticks (CLOCK_THREAD_CPUTIME_ID, read on that thread at each tick): the
// work the window does in one go, however long the machine makes it take. longestMs() is the
// longest such stretch, which a check holds against kAnswerBudgetMs.
//
// A thread that blocks uses no CPU, so a wait shorter than kStuckMs goes unseen; a wall gap over
// kStuckMs counts whole (longestMs() is then that gap), so a window blocked for seconds still
// fails. Shorter blocking waits cannot be told from a busy machine's delays this way: off the CPU
// the window's thread also waits for the X server and for workers, which load slows too.
//
// So the fake sites that the checks talk to serve from threads of their own (ServingThread): what
// they do is not the window's work.
class EventLoopPause
{
public:
    EventLoopPause()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_ticks = 0;
        m_longestMs = 0;
        m_longestCpuMs = 0;
        m_longestWallMs = 0;
        m_clock.start();
        m_lastWallNs = 0;
        m_lastCpuNs = ThreadCpuNs();
        m_timer.start();
    }

    // False when the ten ticks did not come within 10 s.
    bool finish()
    {
        const int until = m_ticks + 10;
        const bool ticked = QTest::qWaitFor([&] { return m_ticks >= until; }, 10000);
        tick();
        m_timer.stop();
        qInfo("the window's thread worked for %lld ms in one go; the longest wall gap between two ticks was %lld ms",
              qlonglong(m_longestCpuMs), qlonglong(m_longestWallMs));
        return ticked;
    }

    // The longest stretch of the window thread's CPU time between two ticks, or a wall gap over
    // kStuckMs, in milliseconds.
    qint64 longestMs() const { return m_longestMs; }
    qint64 longestCpuMs() const { return m_longestCpuMs; }
    qint64 longestWallMs() const { return m_longestWallMs; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    }

    void tick()
    {
        const qint64 wallNs = m_clock.nsecsElapsed();
        const qint64 cpuNs = ThreadCpuNs();
        const qint64 wall = (wallNs - m_lastWallNs) / 1000000;
        const qint64 cpu = (cpuNs - m_lastCpuNs) / 1000000;
        m_longestCpuMs = std::max(m_longestCpuMs, cpu);
        m_longestWallMs = std::max(m_longestWallMs, wall);
        m_longestMs = std::max(m_longestMs, wall > kStuckMs ? wall : cpu);
        m_lastWallNs = wallNs;
        m_lastCpuNs = cpuNs;
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastWallNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestMs = 0;
    qint64 m_longestCpuMs = 0;
    qint64 m_longestWallMs = 0;
    int m_ticks = 0;
};
