#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <cstddef>

class QMessageBox;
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
    // A box for news that arrives on its own (notices): shown without waiting for it, and while
    // a posted box of the same title is still open the text joins that box instead of stacking
    // another one.
    virtual void post(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) = 0;

    // A message box lays out its whole text before it shows, in a time that grows with the square
    // of a line's length: every sink shows and records a text with its lines elided to
    // kMessageLineChars characters and at most kMessageMaxLines lines.
    static constexpr std::size_t kMessageLineChars = 400;
    static constexpr std::size_t kMessageMaxLines = 60;
    static QString Bounded(const QString& text);
};

// Real message boxes.
class DialogMessageSink : public MessageSink
{
public:
    // A posted box keeps the newest texts only.
    static constexpr int kMaxPostedTexts = 20;

    void show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    void post(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    // The posted boxes still open.
    QList<QMessageBox*> postedBoxes() const;

private:
    QMap<QString, QPointer<QMessageBox>> m_posted;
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
        bool posted = false;
    };

    void show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;
    void post(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override;

    void setNextAnswer(bool yes) { m_nextAnswer = yes; }
    const QList<Message>& messages() const { return m_messages; }
    Message last() const { return m_messages.isEmpty() ? Message{} : m_messages.last(); }
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
    bool m_nextAnswer = true;
};

} // namespace qinglan::app
