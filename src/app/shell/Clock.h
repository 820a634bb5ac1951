#pragma once

#include <QDateTime>

namespace qinglan::app {

// The program's one source of "now", so that the draw clock and the schedule can be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until moved.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& time) { m_now = time; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

// The fixed text forms: dates yyyy-MM-dd, times HH:mm:ss, cache-busters yyyyMMddHHmmss.
inline QString DateText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}
inline QString DateTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
inline QString Timestamp14(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace qinglan::app
