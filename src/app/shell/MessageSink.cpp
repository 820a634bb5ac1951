#include "MessageSink.h"

#include <QMessageBox>

namespace qinglan::app {
namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void DialogMessageSink::show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, parent);
    // Texts from the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DialogMessageSink::ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void RecordingMessageSink::show(QWidget*, const QString& title, const QString& text, MessageIcon icon)
{
    m_messages.append({title, text, icon, false});
}

bool RecordingMessageSink::ask(QWidget*, const QString& title, const QString& text, MessageIcon icon)
{
    m_messages.append({title, text, icon, true});
    return m_nextAnswer;
}

} // namespace qinglan::app
