#pragma once

#include "shell/WindowChrome.h"

#include <QList>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace qinglan::app {

struct AppServices;
class ToggleButton;

// The intersection window: 15 base sets of bets, tolerance toggles 0-14, and the numbers that
// exactly the chosen counts of sets lack.
class IntersectionWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit IntersectionWindow(AppServices& services, QWidget* parent = nullptr);

    // Writes the text, trimmed, into the first set (in set order) whose text is empty; a set
    // holding only blanks counts as filled. The active tab stays; the count label shows the set
    // just filled. False when all 15 sets hold text.
    bool placeInFirstEmptySet(const QString& text);

    int activeSet() const; // 0-14
    QPlainTextEdit* setEdit(int index) const { return m_sets.at(index); }

private:
    void showSetCount(int index);
    void intersect();

    AppServices& m_services;
    QList<QPlainTextEdit*> m_sets;
    QList<ToggleButton*> m_tolerances;
    QButtonGroup* m_tabs;
    QStackedWidget* m_stack;
    QLabel* m_setCount;
    QPlainTextEdit* m_result;
    QLabel* m_resultCount;
};

} // namespace qinglan::app
