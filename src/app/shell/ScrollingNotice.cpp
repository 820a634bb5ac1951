/*
 * Scrolls one line of text to the left: a 50 ms timer calls step, which lowers m_offset by stepPx
 * and asks for a repaint, and paintEvent draws the text starting at that offset.
 */
#include "ScrollingNotice.h"

#include <QPainter>

namespace qinglan::app {

ScrollingNotice::ScrollingNotice(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("scrollingNotice"));
    setFixedHeight(fontMetrics().height() + 8);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &ScrollingNotice::step);
    m_timer.start();
}

qreal ScrollingNotice::stepPx() const
{
    // There are 1440 twips to an inch, so at 96 dpi a step is 10 × 96 / 1440 ≈ 0.67 px.
    return 10.0 * logicalDpiX() / 1440.0;
}

void ScrollingNotice::step()
{
    m_offset -= stepPx();
    // Once the text's right end has passed the left edge, the text starts again at the right edge.
    if (m_offset < -fontMetrics().horizontalAdvance(m_text))
        m_offset = width();
    update();
}

void ScrollingNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(239, 226, 175));
    painter.setPen(QColor(255, 125, 0));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawText(QRectF(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace qinglan::app
