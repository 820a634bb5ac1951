#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

class QComboBox;

namespace qinglan::app {

// A picture button of the title strip that shows its hover state while the pointer is over it.
class ChromeButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Close, Minimise };
    ChromeButton(Kind kind, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {28, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind m_kind;
    bool m_hovered = false;
};

// The title strip: caption, minimise and close; dragging it with the left button moves the window.
class TitleStrip : public QWidget
{
    Q_OBJECT

public:
    TitleStrip(bool withMinimise, bool draggable, QWidget* parent = nullptr);
    void setCaption(const QString& caption) { m_caption->setText(caption); }
    ChromeButton* closeButton() const { return m_close; }
    ChromeButton* minimiseButton() const { return m_minimise; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_caption;
    ChromeButton* m_close;
    ChromeButton* m_minimise = nullptr;
    bool m_draggable;
};

// A window without the system frame: our title strip at the top, the orange frame around it, a
// taskbar entry that can still be minimised. Subclasses put their controls into content().
class FramelessWindow : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool minimise = true;
        bool draggable = true;
        // Esc closes a tool window; the windows whose closing ends the program turn it off.
        bool closeOnEscape = true;
    };
    FramelessWindow(const QString& caption, Options options, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    TitleStrip* titleStrip() const { return m_title; }
    // The same text on the taskbar and in the title strip.
    void setCaption(const QString& caption);
    // A tool window's titles, made from its name the one way every tool window is titled:
    // ToolWindowTitle on the taskbar, ToolWindowCaption in the title strip.
    void setToolName(const QString& name);
    // The part of the content that scrolls when the window is too large for its screen, the rest
    // staying in view (a maker's choices scroll, its result and buttons stay). Without one, or
    // where the rest alone is still too large, the whole content scrolls.
    void setScrollingPart(QWidget* part) { m_scrollingPart = part; }

    static const QColor kFrameColour;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Keys that no control took: Enter presses the focused button, Esc closes a tool window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Keeps the window within the room a screen has: no larger than it, and where the content
    // needs more than that, the content scrolls.
    void fitInto(const QRect& available);

    TitleStrip* m_title;
    QWidget* m_content;
    QWidget* m_scrollingPart = nullptr;
    bool m_placed = false;
    bool m_closeOnEscape;
    bool m_tabOrderSet = false;
};

// The titles of a tool window called `name` (二星做号, 走势图 …): "青岚" + name on the taskbar,
// "青岚排名计划集合(" + name + ")" in its title strip.
QString ToolWindowTitle(const QString& name);
QString ToolWindowCaption(const QString& name);

// The keyboard order of a window's controls as they read: a row left to right, a column top to
// bottom, a grid row by row, each group's controls together. Tables give Tab back to the window
// instead of moving from cell to cell, so Tab leaves them. Controls that take no Tab focus are
// left out.
QList<QWidget*> ReadingOrder(QWidget* window);
// Sets the window's Tab order to its reading order.
void SetReadingTabOrder(QWidget* window);

// Lets the combo box's drop-down list grow to about the given height in pixels.
void SetDropDownHeight(QComboBox* box, int heightPx);

} // namespace qinglan::app
