#pragma once

#include <QLabel>

namespace qinglan::app {

// A one-line label that never asks for more width than it is given: its text stays whole
// (text(), the accessible name), and what it draws is cut with "…" to the width it has, again
// whenever that width changes. A long name from the network therefore cannot widen its window.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qinglan::app
