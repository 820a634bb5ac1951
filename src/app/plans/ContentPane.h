#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QTextEdit;

namespace qinglan::app {

// The main window's content pane with its count label: plan texts shown as plain text in the
// pane's red 9-point letters, and the label kept in step with every change of the text.
class ContentPane : public QObject
{
    Q_OBJECT

public:
    static constexpr double kFontSize = 9.0;

    ContentPane(QTextEdit* pane, QLabel* countLabel, QObject* parent = nullptr);

    QTextEdit* pane() const { return m_pane; }
    QString text() const;
    // Replaces the text (CR LF read as one break), formats it red, 9 points, not bold, and puts
    // the caret at the start with nothing selected.
    void showPlainText(const QString& text);
    // A plan text from the network, formatted as above: the pane shows the bounded view, and the
    // whole text stays at hand for planText() while the pane shows that view.
    void showPlanText(std::string planText, const QString& shown);
    // A conversion's bets with their count: shown whole up to kWholeBetBytes, a longer list as
    // its bounded view (the whole list at hand as above). The count label says `count` while the
    // pane holds what was shown, whatever characters the bets are made of.
    static constexpr std::size_t kWholeBetBytes = 1024 * 1024;
    void showBets(std::string bets, std::int64_t count);
    // The text a conversion reads: the whole plan text behind a bounded view, else the pane's text.
    std::string planText() const;
    void clear();

private:
    void updateCount();
    void setFormatted(const QString& text);

    QTextEdit* m_pane;
    QLabel* m_countLabel;
    struct PlanView
    {
        std::string whole;
        QString shown;
    };
    std::optional<PlanView> m_planText;
    struct CountedView
    {
        std::int64_t count;
        QString shown;
    };
    std::optional<CountedView> m_counted;
};

} // namespace qinglan::app
