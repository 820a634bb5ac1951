/*
 * Maps the sink's icons to message-box icons and runs every text through Bounded before it is
 * shown or recorded. show and ask block on a modal box, while post keeps one non-modal box per
 * title in m_posted. The guarded pointer there turns null once its box is closed and deleted, so
 * the next post with that title opens a new box. The recording sink stores each call, with flags
 * that tell questions and posted messages apart.
 */
#include "MessageSink.h"

#include "text/TextUtil.h"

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

QString MessageSink::Bounded(const QString& text)
{
    // A text that fits on one line is returned unchanged; a longer one, or any text containing a
    // newline, is elided line by line.
    if (static_cast<std::size_t>(text.size()) <= kMessageLineChars && !text.contains(QLatin1Char('\n')))
        return text;
    return QString::fromStdString(ElideLinesForDisplay(text.toStdString(), kMessageLineChars, kMessageMaxLines));
}

void DialogMessageSink::show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), title, Bounded(text), QMessageBox::Ok, parent);
    // Texts from the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DialogMessageSink::ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), title, Bounded(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void DialogMessageSink::post(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    // For a new title, operator[] inserts a null pointer, and assigning the new box below fills
    // that same entry.
    QPointer<QMessageBox>& box = m_posted[title];
    if (box) {
        // The texts shown so far live on the box as a property; beyond kMaxPostedTexts the oldest
        // drop out, so a 21st text removes the first one.
        QStringList texts = box->property("qinglanTexts").toStringList();
        texts.append(Bounded(text));
        while (texts.size() > kMaxPostedTexts)
            texts.removeFirst();
        box->setProperty("qinglanTexts", texts);
        box->setText(texts.join(QStringLiteral("\r\n\r\n")));
        return;
    }
    box = new QMessageBox(BoxIcon(icon), title, Bounded(text), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setProperty("qinglanTexts", QStringList{Bounded(text)});
    box->show();
}

QList<QMessageBox*> DialogMessageSink::postedBoxes() const
{
    QList<QMessageBox*> boxes;
    for (const auto& box : m_posted) {
        if (box)
            boxes.append(box.data());
    }
    return boxes;
}

void RecordingMessageSink::show(QWidget*, const QString& title, const QString& text, MessageIcon icon)
{
    m_messages.append({title, Bounded(text), icon, false});
}

void RecordingMessageSink::post(QWidget*, const QString& title, const QString& text, MessageIcon icon)
{
    m_messages.append({title, Bounded(text), icon, false, true});
}

bool RecordingMessageSink::ask(QWidget*, const QString& title, const QString& text, MessageIcon icon)
{
    m_messages.append({title, Bounded(text), icon, true});
    return m_nextAnswer;
}

} // namespace qinglan::app
