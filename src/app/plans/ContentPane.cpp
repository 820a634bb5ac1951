#include "ContentPane.h"

#include "plans/PlanContent.h"
#include "shell/AppServices.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

namespace qinglan::app {

ContentPane::ContentPane(QTextEdit* pane, QLabel* countLabel, QObject* parent)
    : QObject(parent), m_pane(pane), m_countLabel(countLabel)
{
    connect(m_pane, &QTextEdit::textChanged, this, &ContentPane::updateCount);
}

QString ContentPane::text() const
{
    return m_pane->toPlainText();
}

void ContentPane::showPlainText(const QString& text)
{
    {
        // One count for the new text, not one per formatting step.
        const QSignalBlocker quiet(m_pane);
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_pane->setPlainText(lines);
        QTextCharFormat format;
        format.setForeground(QColor(255, 0, 0));
        format.setFontPointSize(kFontSize);
        format.setFontWeight(QFont::Normal);
        QTextCursor all(m_pane->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(format);
        QTextCursor start(m_pane->document());
        m_pane->setTextCursor(start);
        m_pane->setCurrentCharFormat(format);
    }
    updateCount();
}

void ContentPane::clear()
{
    m_pane->clear();
}

void ContentPane::updateCount()
{
    m_countLabel->setText(Q(PaneCountLabel(text().toStdString())));
}

} // namespace qinglan::app
