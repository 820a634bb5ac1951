#pragma once

#include <QTimer>
#include <QWidget>

namespace qinglan::app {

// The risk notice that scrolls from right to left across its strip and re-enters from the right
// edge once it has left completely.
class ScrollingNotice : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollingNotice(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    qreal offset() const { return m_offset; }
    // One step of the 50 ms timer: ten twips (a seventh of an inch, 2/3 px at 96 dpi), moved in
    // sub-pixel steps so the notice keeps its pace on any screen.
    void step();
    qreal stepPx() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    qreal m_offset = 0;
    QTimer m_timer;
};

} // namespace qinglan::app
