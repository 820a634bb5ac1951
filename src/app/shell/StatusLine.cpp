#include "StatusLine.h"

namespace qinglan::app {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statusLabel"));
    setTextFormat(Qt::PlainText);
    setAccessibleName(QStringLiteral("状态"));
}

void StatusLine::setText(const QString& text)
{
    QLabel::setText(text);
    // Sends the description's change to a screen reader.
    setAccessibleDescription(text);
}

} // namespace qinglan::app
