#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class QWidget;

namespace qinglan::app {

class MessageSink;

// The context menu of a text box: select all, copy, convert the waiting plan, send the selected
// numbers to the intersection window, and the font size. It opens when the right mouse button is
// released over the box (or on the menu key).
class TextContextMenu : public QObject
{
    Q_OBJECT

public:
    // The smallest size "缩小" reaches: a size of zero or less cannot be applied.
    static constexpr double kMinimumFontSize = 5.0;
    static constexpr double kNormalFontSize = 9.0;
    static constexpr double kFontStep = 0.5;

    struct Conversion
    {
        std::function<bool()> enabled;
        std::function<void()> run;
    };
    using IntersectionHandler = std::function<void(const QString& cleaned)>;

    TextContextMenu(QTextEdit* box, MessageSink& messages, Conversion conversion, QObject* parent = nullptr);

    // Where "提取到交集" hands its cleaned selection; without one the item stays disabled.
    void setIntersectionHandler(IntersectionHandler handler) { m_intersection = std::move(handler); }

    QMenu* menu() const { return m_menu; }
    // Sets the items' enabled states and shows the menu at a global position (not modal).
    void popup(const QPoint& globalPos);
    void updateEnabledStates();

    void selectAll();
    void copy();
    void sendToIntersection();
    enum class FontSize { Normal, Larger, Smaller };
    void setFontSize(FontSize step);
    double fontSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const char* objectName, const QString& text);
    bool hasSelection() const;

    QTextEdit* m_box;
    QWidget* m_viewport = nullptr; // compared only, never called: it may be mid-destruction

    MessageSink& m_messages;
    Conversion m_conversion;
    IntersectionHandler m_intersection;
    QMenu* m_menu;
    QAction* m_selectAll = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_convert = nullptr;
    QAction* m_intersectionItem = nullptr;
};

} // namespace qinglan::app
