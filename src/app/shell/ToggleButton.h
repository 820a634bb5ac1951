#pragma once

#include <QAbstractButton>
#include <QString>

namespace qinglan::app {

// The one toggle of every tool window: a small checkable picture painted by us. Its tag (the name
// the window's rules use, e.g. "x07", "wan", "daxiao") is its object name; its caption is the
// text it shows; its accessible name says what it stands for ("和值 7", "万位", "大小") and the
// accessibility tree reports its checked state.
class ToggleButton : public QAbstractButton
{
    Q_OBJECT

public:
    ToggleButton(const QString& caption, const QString& tag, const QString& accessibleName,
                 QWidget* parent = nullptr);

    QString tag() const { return objectName(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace qinglan::app
