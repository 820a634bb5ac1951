/*
 * Gives tool windows their look. The palette's Window colour, with auto-fill on, paints the
 * background. A style sheet built from the colour constants frames the groups, sets their captions
 * on the frame and shades the text boxes.
 */
#include "ToolLook.h"

#include <QGroupBox>
#include <QWidget>

namespace qinglan::app {

void ApplyToolLook(QWidget* content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, kToolBackColour);
    content->setPalette(palette);
    // The title's background is the window colour, so the caption covers the frame line behind it;
    // QColor::name() supplies the #rrggbb form the style sheet expects.
    content->setStyleSheet(
        QStringLiteral(
            "QGroupBox { border: 1px solid %1; margin-top: 9px; padding-top: 4px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0; background: %2;"
            " color: rgb(3, 11, 52); }"
            "QPlainTextEdit, QTextEdit, QLineEdit { background: rgb(245, 245, 245); }"
            "QPlainTextEdit:focus, QTextEdit:focus, QLineEdit:focus { background: rgb(255, 255, 255); }")
            .arg(kToolGroupColour.name(), kToolBackColour.name()));
}

QGroupBox* MakeToolGroup(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(objectName);
    // Example: " 杀和值 " becomes "杀和值".
    group->setAccessibleName(caption.trimmed());
    return group;
}

} // namespace qinglan::app
