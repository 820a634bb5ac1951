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
    m_planText.reset();
    m_counted.reset();
    setFormatted(text);
}

void ContentPane::showPlanText(std::string planText, const QString& shown)
{
    m_counted.reset();
    setFormatted(shown);
    m_planText = PlanView{std::move(planText), text()};
}

void ContentPane::showBets(std::string bets, std::int64_t count)
{
    // A line of megabytes costs the text view seconds and hundreds of megabytes to lay out.
    if (bets.size() > kWholeBetBytes) {
        const QString view = Q(PaneDisplayText(bets));
        showPlanText(std::move(bets), view);
    } else {
        showPlainText(Q(bets));
    }
    m_counted = CountedView{count, text()};
    updateCount();
}

std::string ContentPane::planText() const
{
    // Kept only while the pane still shows its view: anything else put into the pane since is
    // read as it stands.
    const QString shown = text();
    if (m_planText && m_planText->shown == shown)
        return m_planText->whole;
    return shown.toStdString();
}

void ContentPane::setFormatted(const QString& text)
{
    {
        // One count for the new text, not one per formatting step.
        const QSignalBlocker quiet(m_pane);
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCharFormat format;
        format.setForeground(QColor(255, 0, 0));
        format.setFontPointSize(kFontSize);
        format.setFontWeight(QFont::Normal);
        // Plain text takes the format for insertion as a whole, in the same pass that sets it.
        m_pane->setCurrentCharFormat(format);
        m_pane->setPlainText(lines);
        m_pane->setTextCursor(QTextCursor(m_pane->document()));
        m_pane->setCurrentCharFormat(format);
    }
    updateCount();
}

void ContentPane::clear()
{
    m_planText.reset();
    m_counted.reset();
    m_pane->clear();
}

void ContentPane::updateCount()
{
    const QString shown = text();
    if (m_counted && m_counted->shown == shown)
        m_countLabel->setText(Q(BetCountLabel(m_counted->count)));
    else
        m_countLabel->setText(Q(PaneCountLabel(shown.toStdString())));
}

} // namespace qinglan::app
