/*
 * Shows a read-only four-column table of the most recent draws, with their pair sums or pair
 * differences and an omission column, filled once in the constructor. Show type 1 selects sums and
 * type 2 differences. Any other type leaves the grid empty, and showEvent then closes the window.
 * fill loads up to kDraws draws, splits them into period and number lists, and hands both lists to
 * makers::PairHistory, whose rows become table items.
 */
#include "PairHistoryWindow.h"

#include "makers/FiveStarMaker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

constexpr int kDraws = 500;
// Column widths in twips at 15 twips a pixel.
constexpr int Px(int twips)
{
    // This uses integer division, so Px(500) = 33 and Px(700) = 46 pixels.
    return twips / 15;
}

} // namespace

PairHistoryWindow::PairHistoryWindow(AppServices& services, int showType, QWidget* parent)
    : FramelessWindow(QString(), Options{false, true}, parent), m_services(services), m_showType(showType),
      m_grid(new QTableWidget(0, 4))
{
    setObjectName(QStringLiteral("PairHistoryWindow"));
    setToolName(QStringLiteral("历史分析"));
    m_grid->setObjectName(QStringLiteral("historyGrid"));
    m_grid->setAccessibleName(QStringLiteral("历史分析"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    setFixedSize(420, 560);
    // Only the two known types fill the grid. For any other type the grid keeps no rows.
    if (m_showType == 1 || m_showType == 2)
        fill();
}

void PairHistoryWindow::showEvent(QShowEvent* event)
{
    FramelessWindow::showEvent(event);
    // A zero-delay timer closes the window after the show event has finished, rather than from
    // inside it.
    if (m_showType != 1 && m_showType != 2)
        QTimer::singleShot(0, this, &QWidget::close);
}

void PairHistoryWindow::fill()
{
    const bool sums = m_showType == 1;
    m_grid->setHorizontalHeaderLabels({QStringLiteral("期号"), QStringLiteral("开奖号"),
                                       sums ? QStringLiteral("二码和") : QStringLiteral("二码差"),
                                       QStringLiteral("遗漏")});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setColumnWidth(0, Px(500));
    m_grid->setColumnWidth(1, Px(700));
    m_grid->setColumnWidth(3, Px(500));
    // The list column takes whatever width the other three leave.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->setRowCount(0);
    // Without a database, only the headers are shown.
    if (!m_services.configDb)
        return;
    std::vector<DrawRecord> draws;
    try {
        draws = m_services.configDb->recentDraws(kDraws);
    } catch (const std::exception& error) {
        m_services.messages.show(this, QStringLiteral("错误"), QString::fromUtf8(error.what()), MessageIcon::Error);
        return;
    }
    std::vector<std::string> periods, numbers;
    for (const auto& draw : draws) {
        periods.push_back(draw.period);
        numbers.push_back(draw.number);
    }
    const auto rows = makers::PairHistory(sums ? makers::PairListKind::Sums : makers::PairListKind::Differences,
                                          periods, numbers);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        const std::string cells[] = {row.serial, row.number, row.list, row.omission};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(Q(cells[c]));
            // The pair list is left-aligned, and every other column is centred.
            item->setTextAlignment(c == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            m_grid->setItem(r, c, item);
        }
    }
}

} // namespace qinglan::app
