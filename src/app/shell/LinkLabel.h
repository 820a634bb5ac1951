#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace qinglan::app {

// A clickable text link of our windows (its linkActivated signal is the click). The link carries
// its own colour, so a disabled link is redrawn grey.
QLabel* MakeLink(const QString& text, const QColor& colour, const QString& objectName, QWidget* parent);
void SetLinkEnabled(QLabel* link, bool enabled);

} // namespace qinglan::app
