#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>

// The longest a window may stand still: 0.2 s, about when a user notices. Sanitizer builds run
// several times slower and get a second.
#ifdef QINGLAN_SANITIZED
inline constexpr qint64 kAnswerBudgetMs = 1000;
#else
inline constexpr qint64 kAnswerBudgetMs = 200;
#endif

// How long the window stopped answering while some work ran: the longest gap between the ticks
// of a 10 ms timer, from start() until finish(). finish() first lets ten more ticks pass, so that
// work the event loop does after the awaited result (layout, painting) is measured too.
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
        m_clock.start();
        m_lastMs = 0;
        m_timer.start();
    }

    // The longest gap in milliseconds; false when the ten ticks did not come within 10 s.
    bool finish()
    {
        const int until = m_ticks + 10;
        const bool ticked = QTest::qWaitFor([&] { return m_ticks >= until; }, 10000);
        tick();
        m_timer.stop();
        return ticked;
    }

    qint64 longestMs() const { return m_longestMs; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longestMs = std::max(m_longestMs, now - m_lastMs);
        m_lastMs = now;
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_longestMs = 0;
    int m_ticks = 0;
};
