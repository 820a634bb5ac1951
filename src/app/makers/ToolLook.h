#pragma once

#include <QColor>
#include <QString>

class QGroupBox;
class QWidget;

namespace qinglan::app {

// The look of the number tools: a light-sand background, orange-framed groups whose caption sits
// on the frame's top edge, text boxes that turn white while they have the focus.
inline const QColor kToolBackColour(239, 222, 165);
inline const QColor kToolGroupColour(254, 137, 0);
inline const QColor kToolLinkColour(0, 0, 255);

void ApplyToolLook(QWidget* window);
QGroupBox* MakeToolGroup(const QString& caption, const QString& objectName, QWidget* parent = nullptr);

} // namespace qinglan::app
