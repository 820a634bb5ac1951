#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace qinglan::app {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Every message box of the program goes through here, so that tests record messages instead of
// blocking on a modal box.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) = 0;
};

// Real message boxes.
class DialogMessageSink : public MessageSink
{
public:
    void show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
};

// Records every message and answers questions with the prepared answer.
class RecordingMessageSink : public MessageSink
{
public:
    struct Message
    {
        QString title;
        QString text;
        MessageIcon icon = MessageIcon::None;
        bool question = false;
    };

    void show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;

    void setNextAnswer(bool yes) { m_nextAnswer = yes; }
    const QList<Message>& messages() const { return m_messages; }
    Message last() const { return m_messages.isEmpty() ? Message{} : m_messages.last(); }
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
    bool m_nextAnswer = true;
};

} // namespace qinglan::app
