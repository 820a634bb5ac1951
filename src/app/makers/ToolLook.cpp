#include "ToolLook.h"

#include <QGroupBox>
#include <QWidget>

namespace qinglan::app {

void ApplyToolLook(QWidget* window)
{
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, kToolBackColour);
    window->setPalette(palette);
    window->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid rgb(254, 137, 0); border-radius: 2px; margin-top: 8px; padding-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; color: rgb(3, 11, 52);"
        " background: rgb(239, 222, 165); }"
        "QPlainTextEdit, QTextEdit { background: rgb(245, 245, 245); }"
        "QPlainTextEdit:focus, QTextEdit:focus { background: rgb(255, 255, 255); }"));
}

QGroupBox* MakeToolGroup(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(objectName);
    return group;
}

} // namespace qinglan::app
