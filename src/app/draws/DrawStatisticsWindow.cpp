/*
 * Builds a statistics window from a row of position toggles, three drop-down lists, a table over
 * StatisticsTableModel and a bar chart of the ten digits' omissions. Each toggle click, the
 * refresh button and any list change call refresh. It reads the controls into StatisticsSettings,
 * reads the chosen number of newest draws, gives the model its rows, and refills both bar sets
 * from the summary of those rows. Finally it rescales the vertical axis to the new highest bar.
 */
#include "DrawStatisticsWindow.h"

#include "StatisticsGrid.h"
#include "makers/MakerWidgets.h"
#include "makers/RecentDraws.h"
#include "shell/AppServices.h"
#include "shell/ToggleButton.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qinglan::app {

DrawStatisticsWindow::DrawStatisticsWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{.minimise = false}, parent), m_services(services),
      m_periods(MakeList(QStringLiteral("periodsBox"), QStringLiteral("统计期数"))),
      m_window(MakeOmissionWindowList()), m_source(MakeOmissionSourceList()),
      m_model(new StatisticsTableModel(this)), m_grid(new QTableView)
{
    setObjectName(QStringLiteral("DrawStatisticsWindow"));
    setToolName(QStringLiteral("开奖号统计"));
    ApplyToolLook(content());

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("位数：")));
    // Each toggle refreshes at once, so the table always follows the checked positions.
    m_positions = AddLastThreePositionToggles(controls);
    for (ToggleButton* toggle : m_positions)
        connect(toggle, &QAbstractButton::clicked, this, &DrawStatisticsWindow::refresh);
    auto* refreshButton = new QPushButton(QStringLiteral("刷新"));
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(refreshButton, &QPushButton::clicked, this, &DrawStatisticsWindow::refresh);
    controls->addWidget(refreshButton);
    // Each item keeps its period count as data; refresh reads it back with currentData.
    for (int periods : kStatisticsPeriods)
        m_periods->addItem(QStringLiteral("%1期").arg(periods), periods);
    SetDropDownHeight(m_window, 300);
    controls->addSpacing(10);
    controls->addWidget(new QLabel(QStringLiteral("统计期数：")));
    controls->addWidget(m_periods);
    controls->addWidget(new QLabel(QStringLiteral("遗漏统计期数：")));
    controls->addWidget(m_window);
    controls->addWidget(new QLabel(QStringLiteral("遗漏统计方式：")));
    controls->addWidget(m_source);
    controls->addStretch();

    m_grid->setObjectName(QStringLiteral("statisticsGrid"));
    m_grid->setAccessibleName(QStringLiteral("开奖号统计表"));
    m_grid->setHorizontalHeader(new TwoRowHeader(m_grid));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The sum of the column widths sets the window's width (plus 40), so every column shows
    // without a scroll bar.
    int gridWidth = 0;
    for (int column = 0; column < StatisticsTableModel::kColumns; ++column) {
        m_grid->setColumnWidth(column, StatisticsTableModel::columnWidth(column));
        gridWidth += StatisticsTableModel::columnWidth(column);
    }

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(controls);
    // The table and chart share the height 3 to 2.
    layout->addWidget(m_grid, 3);
    layout->addWidget(buildChart(), 2);
    resize(gridWidth + 40, 720);

    // Connected only now: filling the lists above must not refresh.
    const auto listChanged = [this] { refresh(); };
    connect(m_periods, &QComboBox::currentIndexChanged, this, listChanged);
    connect(m_window, &QComboBox::currentIndexChanged, this, listChanged);
    connect(m_source, &QComboBox::currentIndexChanged, this, listChanged);
    refresh();
}

QWidget* DrawStatisticsWindow::buildChart()
{
    // Both bar sets are kept as members so that refresh can replace their values in place.
    m_current = new QBarSet(QStringLiteral("当前遗漏"));
    m_largest = new QBarSet(QStringLiteral("最大遗漏"));
    m_current->setColor(QColor(254, 137, 0));
    m_largest->setColor(QColor(120, 120, 120));
    auto* series = new QBarSeries;
    series->append(m_current);
    series->append(m_largest);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("0-9遗漏"));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* digits = new QBarCategoryAxis;
    for (int digit = 0; digit <= 9; ++digit)
        digits->append(QString::number(digit));
    auto* counts = new QValueAxis;
    counts->setLabelFormat(QStringLiteral("%.0f"));
    // Dynamic ticks anchored at 0; refresh sets their interval once the highest bar is known.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    chart->addAxis(digits, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(digits);
    series->attachAxis(counts);
    m_chart = new QChartView(chart);
    m_chart->setObjectName(QStringLiteral("omissionChart"));
    m_chart->setAccessibleName(QStringLiteral("0-9遗漏图"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(180);
    return m_chart;
}

void DrawStatisticsWindow::refresh()
{
    StatisticsSettings settings;
    std::string positions;
    // Toggle i stands for position '1' + i: with the first and third checked the string is "13".
    for (int i = 0; i < m_positions.size(); ++i) {
        if (m_positions.at(i)->isChecked())
            positions += static_cast<char>('1' + i);
    }
    // With no toggle checked, settings keeps its default positions.
    if (!positions.empty())
        settings.positions = PositionSet::parse(positions).value();
    settings.omissionWindow = m_window->currentData().toInt();
    // List index 1 picks SubNumber; any other index picks DrawNumber.
    settings.source = m_source->currentIndex() == 1 ? OmissionSource::SubNumber : OmissionSource::DrawNumber;

    std::vector<HistoryDraw> draws;
    try {
        // On a failed read the function returns before touching model or chart, so the previous
        // rows and bars stay.
        draws = ReadHistoryDraws(m_services, m_periods->currentData().toInt());
    } catch (const std::exception& e) {
        // The grid keeps what it shows.
        m_services.messages.show(this, QStringLiteral("提示"), QString::fromStdString(e.what()),
                                 MessageIcon::Information);
        return;
    }
    m_model->setRows(BuildStatisticsRows(draws, settings));

    const OmissionSummary summary = SummariseOmissions(m_model->rows());
    // The sets are emptied first; with no summary available they stay empty and highest stays 0.
    m_current->remove(0, m_current->count());
    m_largest->remove(0, m_largest->count());
    int highest = 0;
    if (summary.available) {
        for (std::size_t digit = 0; digit < 10; ++digit) {
            m_current->append(summary.current[digit]);
            m_largest->append(summary.largest[digit]);
            highest = std::max(highest, summary.largest[digit]);
        }
    }
    // When the chart has no vertical value axis, the cast gives null and the rescale is skipped.
    if (auto* axis = qobject_cast<QValueAxis*>(m_chart->chart()->axes(Qt::Vertical).value(0))) {
        // Whole-number ticks, at most about five, so that the labels keep room to be read.
        const int step = std::max(1, (highest + 4) / 5);
        axis->setTickInterval(step);
        axis->setRange(0, std::max(1, (highest + step - 1) / step) * step);
    }
}

} // namespace qinglan::app
