/*
 * Paints a checkable button by hand: an orange rounded box when checked and a pale one when not,
 * darker while hovered and grey when disabled, with the caption centred. The enter and leave
 * handlers set the hover flag that paintEvent reads and ask for a repaint.
 */
#include "ToggleButton.h"

#include <QPainter>

namespace qinglan::app {

namespace {
const QColor kOnFill(254, 137, 0);
const QColor kOnText(255, 255, 255);
const QColor kOffFill(255, 250, 235);
const QColor kOffText(3, 11, 52);
const QColor kBorder(254, 137, 0);
} // namespace

ToggleButton::ToggleButton(const QString& caption, const QString& tag, const QString& accessibleName,
                           QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(caption);
    setObjectName(tag);
    setAccessibleName(accessibleName.isEmpty() ? caption : accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from Tab only, not from a click.
    setFocusPolicy(Qt::TabFocus);
}

QSize ToggleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The caption's width plus 10 pixels, never under 22; a 30-pixel caption gives 40.
    const int width = std::max(22, metrics.horizontalAdvance(text()) + 10);
    return {width, std::max(22, metrics.height() + 6)};
}

void ToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? kOnFill : kOffFill;
    if (m_hovered)
        fill = fill.darker(108);
    // Disabled overrides both the checked and the hovered fill.
    if (!isEnabled())
        fill = QColor(225, 225, 225);
    painter.setPen(QPen(isEnabled() ? kBorder : QColor(180, 180, 180), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    // A checked button keeps white text even when disabled.
    painter.setPen(isChecked() ? kOnText : (isEnabled() ? kOffText : QColor(150, 150, 150)));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(kOffText, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 2 pixels inside the border.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 3, 3);
    }
}

void ToggleButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace qinglan::app
