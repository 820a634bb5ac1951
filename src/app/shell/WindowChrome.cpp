#include "WindowChrome.h"

#include "AppIcon.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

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
      m_title(new TitleStrip(options.minimise, options.draggable, this)), m_content(new QWidget(this))
{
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
    QWidget::showEvent(event);
}

void FramelessWindow::fitInto(const QRect& available)
{
    const QSize room = available.size();
    const auto fits = [room](QSize size) {
        return size.width() <= room.width() && size.height() <= room.height();
    };
    if (!fits(minimumSize().expandedTo(minimumSizeHint()))) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("contentScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        delete layout()->replaceWidget(m_content, scroll);
        scroll->setWidget(m_content);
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
