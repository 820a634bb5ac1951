/*
 * Builds a text box's right-click menu and opens it itself. The constructor creates the items,
 * connects each to a handler, turns off the box's own context menus and installs this object as an
 * event filter on the box and its viewport. A right-button release on the viewport, or the menu
 * key on the box, calls popup, which refreshes the enabled states before showing. The conversion
 * and intersection items only call the owner's callbacks. The font items restyle the whole
 * document.
 */
#include "TextContextMenu.h"

#include "AppServices.h"
#include "MessageSink.h"
#include "plans/PlanContent.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>

namespace qinglan::app {
namespace {

// Tooltip for the intersection item while no handler is set; updateEnabledStates clears it once a
// handler exists.
const QString kNoIntersectionWindow = QStringLiteral("交集窗口尚未提供");

} // namespace

// With no parent given, the box owns this object, so the filter and its callbacks go away with the
// box; the menu is the box's child too.
TextContextMenu::TextContextMenu(QTextEdit* box, MessageSink& messages, Conversion conversion, QObject* parent)
    : QObject(parent ? parent : box), m_box(box), m_messages(messages), m_conversion(std::move(conversion)),
      m_menu(new QMenu(box))
{
    m_menu->setObjectName(QStringLiteral("menuText"));
    m_selectAll = addItem(m_menu, "menuSelectAll", QStringLiteral("全选(&A)"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("menuX1"));
    m_copy = addItem(m_menu, "menuCopy", QStringLiteral("复制(&C)"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("menuX2"));
    m_convert = addItem(m_menu, "menuDanShi", QStringLiteral("转换为单式号码"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("menuX3"));
    m_intersectionItem = addItem(m_menu, "menuJiaoJi", QStringLiteral("提取到交集"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("menuX4"));
    QMenu* sizes = m_menu->addMenu(QStringLiteral("字体缩放"));
    sizes->setObjectName(QStringLiteral("menuFontSize"));
    sizes->menuAction()->setObjectName(QStringLiteral("menuFontSize"));
    QAction* normal = addItem(sizes, "menuFontSize0", QStringLiteral("正常"));
    sizes->addSeparator()->setObjectName(QStringLiteral("menuX5"));
    QAction* larger = addItem(sizes, "menuFontSize1", QStringLiteral("放大"));
    QAction* smaller = addItem(sizes, "menuFontSize2", QStringLiteral("缩小"));
    // Tooltips explain a disabled item.
    m_menu->setToolTipsVisible(true);

    connect(m_selectAll, &QAction::triggered, this, &TextContextMenu::selectAll);
    connect(m_copy, &QAction::triggered, this, &TextContextMenu::copy);
    connect(m_convert, &QAction::triggered, this, [this] {
        if (m_conversion.run)
            m_conversion.run();
    });
    connect(m_intersectionItem, &QAction::triggered, this, &TextContextMenu::sendToIntersection);
    connect(normal, &QAction::triggered, this, [this] { setFontSize(FontSize::Normal); });
    connect(larger, &QAction::triggered, this, [this] { setFontSize(FontSize::Larger); });
    connect(smaller, &QAction::triggered, this, [this] { setFontSize(FontSize::Smaller); });

    // The menu belongs to the right button's release, so the box gets every right-button event.
    m_box->setContextMenuPolicy(Qt::PreventContextMenu);
    // Right clicks land on the viewport rather than the box, so the viewport needs the same
    // policy.
    m_box->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Kept only so eventFilter can tell viewport events from box events by comparing pointers.
    m_viewport = m_box->viewport();
    m_viewport->installEventFilter(this);
    m_box->installEventFilter(this);
}

QAction* TextContextMenu::addItem(QMenu* menu, const char* objectName, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

bool TextContextMenu::hasSelection() const
{
    return m_box->textCursor().hasSelection();
}

void TextContextMenu::updateEnabledStates()
{
    m_copy->setEnabled(hasSelection());
    // Enabled only when an enabled callback was given and it returns true.
    m_convert->setEnabled(m_conversion.enabled && m_conversion.enabled());
    // Needs both a handler and a selection.
    m_intersectionItem->setEnabled(m_intersection && hasSelection());
    m_intersectionItem->setToolTip(m_intersection ? QString() : kNoIntersectionWindow);
}

void TextContextMenu::popup(const QPoint& globalPos)
{
    updateEnabledStates();
    m_menu->popup(globalPos);
}

bool TextContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The box is not asked for anything here unless the event is one we handle: the filter also sees
    // the events sent while the box and its viewport are being destroyed.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_viewport) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == m_box) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Menu) {
            // cursorRect is in viewport coordinates, so the caret's bottom-left is mapped from the
            // viewport to the screen.
            popup(m_box->viewport()->mapToGlobal(m_box->cursorRect().bottomLeft()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TextContextMenu::selectAll()
{
    m_box->selectAll();
    m_box->setFocus();
}

void TextContextMenu::copy()
{
    // With nothing selected, the clipboard ends up holding an empty string.
    const QString selected = m_box->textCursor().selection().toPlainText();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(selected);
}

void TextContextMenu::sendToIntersection()
{
    if (!m_intersection)
        return;
    // selection().toPlainText() gives line breaks as "\n" rather than the paragraph separator.
    const auto cleaned = CleanIntersectionSelection(m_box->textCursor().selection().toPlainText().toStdString());
    // When cleaning fails, its message is shown in an information box over the box's window and
    // the handler is not called.
    if (!cleaned) {
        m_messages.show(m_box->window(), QStringLiteral("提示"), Q(cleaned.error().message), MessageIcon::Information);
        return;
    }
    m_intersection(Q(cleaned.value()));
}

double TextContextMenu::fontSize() const
{
    QTextCursor first(m_box->document());
    // A cursor one character in reads the first character's format; an empty document yields no
    // point size, so a size of 0 or less falls back to the box's font.
    first.movePosition(QTextCursor::NextCharacter);
    const double size = first.charFormat().fontPointSize();
    return size > 0 ? size : m_box->font().pointSizeF();
}

void TextContextMenu::setFontSize(FontSize step)
{
    // Normal resets to 9.0; Larger adds 0.5 to the current size; Smaller subtracts 0.5 but stops
    // at 5.0, so 9.0 becomes 9.5 and 5.2 becomes 5.0.
    double size = kNormalFontSize;
    if (step == FontSize::Larger)
        size = fontSize() + kFontStep;
    else if (step == FontSize::Smaller)
        size = std::max(kMinimumFontSize, fontSize() - kFontStep);
    // Merging changes only the point size and the red foreground, and keeps the text's other
    // properties.
    QTextCharFormat format;
    format.setFontPointSize(size);
    format.setForeground(QColor(255, 0, 0));
    QTextCursor all(m_box->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    // A fresh cursor at the start drops the whole-document selection; the current format then
    // makes newly typed text match.
    m_box->setTextCursor(QTextCursor(m_box->document()));
    m_box->setCurrentCharFormat(format);
}

} // namespace qinglan::app
