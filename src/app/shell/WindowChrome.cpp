#include "WindowChrome.h"

#include "AppIcon.h"
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace qinglan::app {

const QColor FramelessWindow::kFrameColour(255, 156, 0);

ChromeButton::ChromeButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind)
{
    setObjectName(kind == Kind::Close ? QStringLiteral("closeButton") : QStringLiteral("minimiseButton"));
    setToolTip(kind == Kind::Close ? QStringLiteral("关闭") : QStringLiteral("最小化"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ChromeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered)
        painter.fillRect(rect(), m_kind == Kind::Close ? QColor(232, 17, 35) : QColor(255, 255, 255, 60));
    painter.setPen(QPen(m_hovered ? Qt::white : QColor(3, 11, 52), 1.6));
    const QRectF glyph = QRectF(rect()).adjusted(width() / 2.0 - 5, height() / 2.0 - 5, -(width() / 2.0 - 5),
                                                 -(height() / 2.0 - 5));
    if (m_kind == Kind::Close) {
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.topRight(), glyph.bottomLeft());
    } else {
        painter.drawLine(QPointF(glyph.left(), glyph.center().y() + 3), QPointF(glyph.right(), glyph.center().y() + 3));
    }
}

void ChromeButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChromeButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

TitleStrip::TitleStrip(bool withMinimise, bool draggable, QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_close(new ChromeButton(ChromeButton::Kind::Close, this)),
      m_draggable(draggable)
{
    setObjectName(QStringLiteral("titleStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#titleStrip { background: rgb(255, 236, 200); }"));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setStyleSheet(QStringLiteral("color: rgb(3, 11, 52); font-weight: bold;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_caption, 1);
    if (withMinimise) {
        m_minimise = new ChromeButton(ChromeButton::Kind::Minimise, this);
        layout->addWidget(m_minimise);
    }
    layout->addWidget(m_close);
}

void TitleStrip::mousePressEvent(QMouseEvent* event)
{
    // Only the left button drags; the window system moves the window with the pointer.
    if (m_draggable && event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

FramelessWindow::FramelessWindow(const QString& caption, Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                          (options.minimise ? Qt::WindowMinimizeButtonHint : Qt::WindowType(0))),
      m_title(new TitleStrip(options.minimise, options.draggable, this)), m_content(new QWidget(this)),
      m_closeOnEscape(options.closeOnEscape)
{
    InstallComboBoxAccessibility(); // every window's combo boxes say their label
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for the frame
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_content, 1);
    setCaption(caption);
    connect(m_title->closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    if (m_title->minimiseButton())
        connect(m_title->minimiseButton(), &QAbstractButton::clicked, this, &QWidget::showMinimized);
}

void FramelessWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    m_title->setCaption(caption);
}

void FramelessWindow::setToolName(const QString& name)
{
    setWindowTitle(ToolWindowTitle(name));
    m_title->setCaption(ToolWindowCaption(name));
}

QString ToolWindowTitle(const QString& name)
{
    return QStringLiteral("青岚") + name;
}

QString ToolWindowCaption(const QString& name)
{
    return QStringLiteral("青岚排名计划集合(%1)").arg(name);
}

void FramelessWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(kFrameColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FramelessWindow::showEvent(QShowEvent* event)
{
    // Without a frame the window manager may not place the window: centre it once on its screen.
    if (!m_placed && !parentWidget() && screen()) {
        m_placed = true;
        const QRect available = screen()->availableGeometry();
        fitInto(available);
        move(available.center() - rect().center());
    }
    // Every control exists by the first showing; the order follows the layout, not the order in
    // which the window happened to create its controls.
    if (!m_tabOrderSet) {
        m_tabOrderSet = true;
        SetReadingTabOrder(this);
    }
    QWidget::showEvent(event);
}

void FramelessWindow::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Our buttons are no dialog defaults, so a focused button lets Enter through to here.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    if (plain && event->key() == Qt::Key_Escape && m_closeOnEscape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FramelessWindow::fitInto(const QRect& available)
{
    const QSize room = available.size();
    const auto fits = [room](QSize size) {
        return size.width() <= room.width() && size.height() <= room.height();
    };
    const auto scrollAreaFor = [](QWidget* widget, QLayout* holder) {
        auto* scroll = new QScrollArea(widget->parentWidget());
        scroll->setObjectName(QStringLiteral("contentScroll"));
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls it holds
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        delete holder->replaceWidget(widget, scroll);
        scroll->setWidget(widget);
        scroll->show(); // counted by the layout from now on, not only once the window shows
        return scroll;
    };
    if (!fits(minimumSize().expandedTo(minimumSizeHint())) && m_scrollingPart && m_content->layout() &&
        m_content->isAncestorOf(m_scrollingPart)) {
        const int partWidth = m_scrollingPart->minimumSizeHint().width();
        auto* scroll = scrollAreaFor(m_scrollingPart, m_content->layout());
        // The content's least size is now the rest's and the scroll area's.
        const auto relayOut = [this] {
            m_content->layout()->invalidate();
            m_content->updateGeometry();
            layout()->invalidate();
            layout()->activate();
        };
        // Where the screen is wide enough the part keeps its width and scrolls only up and down.
        scroll->setMinimumWidth(partWidth + scroll->verticalScrollBar()->sizeHint().width());
        relayOut();
        if (!fits(minimumSize().expandedTo(minimumSizeHint()))) {
            scroll->setMinimumWidth(0);
            relayOut();
        }
    }
    if (!fits(minimumSize().expandedTo(minimumSizeHint()))) {
        scrollAreaFor(m_content, layout());
        layout()->activate(); // the window's least size is now the scroll area's
        // A size fixed by the window itself is no layout's to lower.
        if (!fits(minimumSize())) {
            setMinimumSize(minimumSize().boundedTo(room));
            setMaximumSize(maximumSize().boundedTo(room).expandedTo(minimumSize()));
        }
    }
    if (!fits(size()))
        resize(size().boundedTo(room));
}

namespace {

void CollectInReadingOrder(QWidget* widget, QList<QWidget*>& order, QSet<QWidget*>& seen);

void CollectLayout(QLayout* layout, QList<QWidget*>& order, QSet<QWidget*>& seen)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items.append(layout->itemAt(i));
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // A grid reads row by row, whatever order its cells were added in.
        const auto cell = [grid](QLayoutItem* item) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
            return std::pair(row, column);
        };
        std::stable_sort(items.begin(), items.end(),
                         [&cell](QLayoutItem* a, QLayoutItem* b) { return cell(a) < cell(b); });
    }
    for (auto* item : items) {
        if (auto* widget = item->widget())
            CollectInReadingOrder(widget, order, seen);
        else if (auto* inner = item->layout())
            CollectLayout(inner, order, seen);
    }
}

void CollectInReadingOrder(QWidget* widget, QList<QWidget*>& order, QSet<QWidget*>& seen)
{
    if (seen.contains(widget))
        return;
    seen.insert(widget);
    const bool scrollArea = qobject_cast<QScrollArea*>(widget) != nullptr;
    if (!scrollArea && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        order.append(widget);
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->setTabKeyNavigation(false);
    // Text boxes, tables, lists and spin boxes keep their parts to themselves.
    if ((qobject_cast<QAbstractScrollArea*>(widget) && !scrollArea) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget))
        return;
    if (widget->layout())
        CollectLayout(widget->layout(), order, seen);
    for (auto* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            CollectInReadingOrder(child, order, seen);
    }
}

} // namespace

QList<QWidget*> ReadingOrder(QWidget* window)
{
    QList<QWidget*> order;
    QSet<QWidget*> seen;
    CollectInReadingOrder(window, order, seen);
    order.removeOne(window);
    return order;
}

void SetReadingTabOrder(QWidget* window)
{
    const auto order = ReadingOrder(window);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void SetDropDownHeight(QComboBox* box, int heightPx)
{
    // Styles that open the list as a menu over the box (Fusion among them) ignore the number of
    // visible items and grow it to the screen's height: the list drops down below the box instead.
    box->setStyleSheet(box->styleSheet() + QStringLiteral(" QComboBox { combobox-popup: 0; }"));
    const int row = std::max(1, box->view()->sizeHintForRow(0) > 0 ? box->view()->sizeHintForRow(0)
                                                                    : box->fontMetrics().height() + 4);
    box->setMaxVisibleItems(std::max(1, heightPx / row));
    // Rows may come out taller than guessed here: the list itself is held to the height, and scrolls.
    box->view()->window()->setMaximumHeight(heightPx);
}

} // namespace qinglan::app
