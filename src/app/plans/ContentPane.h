#pragma once

#include <QObject>
#include <QString>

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
    void clear();

private:
    void updateCount();

    QTextEdit* m_pane;
    QLabel* m_countLabel;
};

} // namespace qinglan::app
