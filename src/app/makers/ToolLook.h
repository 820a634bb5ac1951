#pragma once

#include <QColor>
#include <QString>

class QGroupBox;
class QWidget;

namespace qinglan::app {

// The look of the number tools and makers: a light-sand background, orange-framed groups whose
// caption sits on the frame's top edge, text boxes that turn white while they have the focus.
inline const QColor kToolBackColour(239, 222, 165);
inline const QColor kToolGroupColour(254, 137, 0);
inline const QColor kToolLinkColour(0, 0, 255);

// Gives a window's content (FramelessWindow::content()) the look.
void ApplyToolLook(QWidget* content);

// A group of a tool window: orange frame, caption over its top edge; the caption without its
// padding blanks is what a screen reader says.
QGroupBox* MakeToolGroup(const QString& caption, const QString& objectName, QWidget* parent = nullptr);

} // namespace qinglan::app
