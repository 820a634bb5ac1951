/*
 * Reads the plan's days strictly in order while up to kPagesInFlight pages are requested ahead of
 * the current day. Replies are kept by day index in m_replies, and only the current day's reply is
 * taken up. Its page is parsed on a BackgroundJob, and onParsed either records why the day was
 * left out or replaces the day's stored draws. The call order is start, then requestAhead and
 * beginDay, then handleReply. handleReply runs again from onReply when a late reply arrives, and
 * nextDay moves the index on and asks for further pages.
 */
#include "HistoryDownloadRun.h"

#include "ConfigDb.h"
#include "PlanServiceClient.h"
#include "shell/AppServices.h"
#include "shell/Clock.h"

#include <QPointer>

namespace qinglan::app {

HistoryDownloadRun::HistoryDownloadRun(net::PlanServiceClient& service, ConfigDb* db, HistoryRunPlan plan,
                                       const Clock& clock, QObject* parent)
    : QObject(parent), m_service(service), m_db(db), m_plan(std::move(plan)), m_clock(clock)
{
}

HistoryDownloadRun::~HistoryDownloadRun()
{
    // Cancelling here aborts open requests and drops a running parse, so no callback acts on a
    // destroyed run.
    cancel();
}

void HistoryDownloadRun::start()
{
    // A second start while running is ignored; after the run ends, start resets every counter and
    // begins again.
    if (m_running)
        return;
    m_running = true;
    m_index = 0;
    m_requested = 0;
    m_counted = 0;
    m_daysStored = 0;
    m_leftOut.clear();
    m_replies.assign(m_plan.days.size(), std::nullopt);
    requestAhead();
    beginDay();
}

void HistoryDownloadRun::cancel()
{
    m_running = false;
    for (auto& channel : m_channels)
        channel.abort();
    m_replies.clear();
    // The page being parsed is dropped; the pool task ends on its own copy.
    m_parsing.drop();
}

void HistoryDownloadRun::requestAhead()
{
    // The window runs from m_index to m_index + 3: at day 0 it requests days 0–2, and when day 0
    // is done, day 3.
    while (m_running && m_requested < m_plan.days.size() && m_requested < m_index + kPagesInFlight) {
        const std::size_t dayIndex = m_requested++;
        // A reply for a destroyed or cancelled run is ignored.
        QPointer<HistoryDownloadRun> self(this);
        m_service.fetchAwardPage(
            m_plan.days[dayIndex],
            [self, dayIndex](const net::NetReply& reply) {
                if (self && self->m_running)
                    self->onReply(dayIndex, reply);
            },
            &m_channels[dayIndex % kPagesInFlight]);
    }
}

void HistoryDownloadRun::beginDay()
{
    if (!m_running)
        return;
    if (m_index >= m_plan.days.size()) {
        m_running = false;
        emit finished();
        return;
    }
    emit dayStarted(m_plan.progressAt(static_cast<int>(m_index)));
    // Returns at once if the day's reply is not in yet; onReply picks it up when it arrives.
    handleReply();
}

void HistoryDownloadRun::onReply(std::size_t dayIndex, const net::NetReply& reply)
{
    m_replies[dayIndex] = reply;
    // A later day's reply, or one arriving during a parse, is only stored until its turn.
    if (dayIndex == m_index && !m_parsing.isRunning())
        handleReply();
}

// Handles the current day once its reply is in; a later day's reply waits for its turn.
void HistoryDownloadRun::handleReply()
{
    if (!m_running || m_index >= m_replies.size() || !m_replies[m_index])
        return;
    const net::NetReply reply = std::move(*m_replies[m_index]);
    // The slot is cleared, so a day's reply is handled only once.
    m_replies[m_index].reset();
    const Date day = m_plan.days[m_index];
    emit dayAnswered(Q(FormatDate(day)));
    // A slot connected to dayAnswered may have cancelled the run.
    if (!m_running)
        return;
    // A failed request leaves the day as it is stored.
    if (!reply.ok) {
        const QString why = net::FailureReason(reply);
        m_leftOut.push_back({day, UnreadReason(why.toStdString())});
        nextDay();
        return;
    }
    // Pages can be large; the parse runs off the user-interface thread on its own copy.
    m_parsing.start(
        [body = reply.body, day] {
            return ParseAwardPage(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                  day);
        },
        [this](const AwardPage& page) { onParsed(page); });
}

void HistoryDownloadRun::onParsed(const AwardPage& page)
{
    if (!m_running)
        return;
    // The same moment judges both whether the page is complete and whether it replaces the stored
    // day.
    const LocalTime now = ToLocalTime(m_clock.now());
    auto reason = LeftOutReason(page, now);
    if (reason)
        m_leftOut.push_back({m_plan.days[m_index], std::move(*reason)});
    // Without a database, pages are still parsed and counted but nothing is stored.
    if (!reason && m_db) {
        const std::string date = FormatDate(m_plan.days[m_index]);
        try {
            if (page.replacesDay(m_db->drawCountOn(date), now)) {
                std::vector<DrawRecord> rows;
                rows.reserve(page.draws.size());
                for (const auto& draw : page.draws)
                    rows.push_back(DrawRecord{draw.date, draw.period, draw.number, draw.serial()});
                m_db->replaceDay(date, rows);
                ++m_daysStored;
            }
        } catch (const std::exception& e) {
            // The day stays as it was (the transaction rolls back).
            cancel();
            emit failed(QStringLiteral("%1 的开奖号无法保存，下载已停止。\n%2")
                            .arg(Q(date), QString::fromUtf8(e.what())));
            return;
        }
    }
    // Only pages that list periods add to the running count.
    if (page.periodsListed > 0) {
        m_counted += page.periodsListed;
        emit countChanged(Q(HistoryCountText(m_counted, m_plan.periods)));
    }
    nextDay();
}

void HistoryDownloadRun::nextDay()
{
    if (!m_running)
        return;
    ++m_index;
    requestAhead();
    beginDay();
}

} // namespace qinglan::app
