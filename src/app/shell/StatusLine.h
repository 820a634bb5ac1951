#pragma once

#include <QLabel>

namespace qinglan::app {

// A window's status line: one line of text that says what the window is doing or found. A screen
// reader hears it as "状态" and its text as the description, which follows every change (a label
// with its own accessible name hides its text from a screen reader otherwise).
class StatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // Shows the text and tells a screen reader.
    void setText(const QString& text);
};

} // namespace qinglan::app
