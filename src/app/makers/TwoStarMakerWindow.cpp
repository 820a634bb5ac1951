/*
 * Builds the two-star maker window. It holds digit rows for 十 and 个, banker panels, kill groups, a
 * junk-compound box with its two digit rows, a recent-number box fed from a period drop-down, and
 * a grid of recent draws with statistics for the chosen positions. As in the three-star window,
 * settings() collects the controls for MakeTwoStar, applySettings writes them back, and a
 * RefillRecorder records how the recent box was extracted. The recent box and the grid are filled
 * once in the constructor and again whenever their drop-downs are activated; position clicks
 * refresh only the grid.
 */
#include "TwoStarMakerWindow.h"

#include "RecentDraws.h"
#include "backtest/BacktestWindow.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// There are nine titles and nine widths, one of each per grid column.
const char* const kGridTitles[] = {"期号",  "开奖号", "统计号", "和值", "跨度",
                                   "012路", "大小",   "奇偶",   "边中"};
// The widths are in twips, 1440 to the inch, and are turned into pixels below.
const int kGridWidthsTwips[] = {1250, 1000, 800, 700, 700, 700, 700, 700, 700};

} // namespace

TwoStarMakerWindow::TwoStarMakerWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_base(new BaseNumberPanel({QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(2, this)), m_kills(2, 10, 4),
      m_recent(MakeTextBox(QStringLiteral("recentBox"), QStringLiteral("近期开出号"))),
      m_periods(new QComboBox),
      m_positions(new ToggleGroup(QString(), PositionToggles(), 5, QStringLiteral("positions"))),
      m_gridPeriods(new QComboBox), m_grid(new QTableWidget(0, 9)),
      m_compound(MakeTextBox(QStringLiteral("junkCompound"), QStringLiteral("杀垃圾复式"))),
      m_junkTens(new ToggleGroup(QStringLiteral("十:"), DigitToggles(QStringLiteral("垃圾复式十位")), 10,
                                 QStringLiteral("junkTens"))),
      m_junkOnes(new ToggleGroup(QStringLiteral("个:"), DigitToggles(QStringLiteral("垃圾复式个位")), 10,
                                 QStringLiteral("junkOnes"))),
      m_result(nullptr), m_refill(new RefillRecorder(this))
{
    SetUpMakerWindow(this, QStringLiteral("TwoStarMakerWindow"), QStringLiteral("二星做号"));
    auto hooks = SettingsHooks(this, makers::TwoStarSettingsToJson, makers::TwoStarSettingsFromJson);
    hooks.generate = [this] { generate(); };
    hooks.backtest = BacktestOpener(services, this, backtest::MakerKind::TwoStar);
    m_result =
        new ResultPanel(2, QStringLiteral("二星做号"), services.messages, services.dataDir, std::move(hooks));

    // Kill groups.
    auto* sumsAll = MakeButton(QStringLiteral("全"), QStringLiteral("sumsAll"));
    auto* sumsClear = MakeClearButton(m_kills.sums, QStringLiteral("sumsClear"));
    connect(sumsAll, &QPushButton::clicked, this, [this] { m_kills.sums->setAllChecked(true); });

    // Recent numbers.
    m_periods->setObjectName(QStringLiteral("periodCount"));
    m_periods->setAccessibleName(QStringLiteral("期数"));
    // Items 0 to 100, so the item at index n reads n; index 10 further down selects "10".
    for (int n = 0; n <= 100; ++n)
        m_periods->addItem(QString::number(n));
    SetDropDownHeight(m_periods, 300);
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"), false);
    auto* recentGroup = MakeRecentGroup(QStringLiteral(" 杀近期开出号 "), m_recent, recentCount, m_periods,
                                        {MakeUpdateDrawsButton(services, this)});

    // Positions, period list and the recent-draw grid.
    m_positions->setCheckedValues({QStringLiteral("4"), QStringLiteral("5")});
    m_gridPeriods->setObjectName(QStringLiteral("gridPeriods"));
    m_gridPeriods->setAccessibleName(QStringLiteral("统计期数"));
    m_gridPeriods->addItems({QStringLiteral("20期"), QStringLiteral("50期"), QStringLiteral("100期"),
                             QStringLiteral("200期"), QStringLiteral("500期")});
    m_grid->setObjectName(QStringLiteral("recentGrid"));
    m_grid->setAccessibleName(QStringLiteral("近期开奖"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Twips become pixels as width × dpi / 1440 in integer arithmetic: 1250 twips at 96 dpi is
    // 120000 / 1440 = 83 pixels. A reported dpi of zero or less falls back to 96.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    for (int c = 0; c < 9; ++c) {
        auto* title = new QTableWidgetItem(QString::fromUtf8(kGridTitles[c]));
        title->setTextAlignment(Qt::AlignCenter);
        m_grid->setHorizontalHeaderItem(c, title);
        m_grid->setColumnWidth(c, kGridWidthsTwips[c] * dpi / 1440);
    }
    auto* positionsRow = new QHBoxLayout;
    positionsRow->addWidget(m_positions);
    positionsRow->addStretch();
    positionsRow->addWidget(m_gridPeriods);
    auto* gridPanel = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addLayout(positionsRow);
    gridLayout->addWidget(m_grid, 1);

    // 杀垃圾复式.
    auto* junkAdd = MakeSmallButton(QStringLiteral("加"), QStringLiteral("junkAdd"));
    auto* junkClear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("junkClear"));
    connect(junkAdd, &QPushButton::clicked, this, &TwoStarMakerWindow::addJunkCompound);
    // 清 unticks both digit rows only; the compound box keeps its text.
    connect(junkClear, &QPushButton::clicked, this, [this] {
        m_junkTens->setAllChecked(false);
        m_junkOnes->setAllChecked(false);
    });
    auto* junkGroup = MakeToolGroup(QStringLiteral(" 杀垃圾复式 "), QStringLiteral("junkGroup"));
    auto* junkLayout = new QGridLayout(junkGroup);
    m_compound->setFixedHeight(44);
    junkLayout->addWidget(m_compound, 0, 0, 1, 2);
    junkLayout->addWidget(m_junkTens, 1, 0);
    junkLayout->addWidget(junkAdd, 1, 1);
    junkLayout->addWidget(m_junkOnes, 2, 0);
    junkLayout->addWidget(junkClear, 2, 1);

    // Columns: base and bankers; kill groups; recent numbers, grid and result.
    auto* left = MakeColumn({m_base, m_banker->bankerGroup(), m_banker->groupsGroup(), junkGroup});
    auto* middle = MakeColumn(
        {WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_kills.sums,
                     {sumsAll, sumsClear}),
         WrapInGroup(QStringLiteral(" 杀012路 "), QStringLiteral("roadsGroup"), m_kills.roads),
         WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_kills.spans),
         WrapInGroup(QStringLiteral(" 杀大小 "), QStringLiteral("sizeGroup"), m_kills.size),
         WrapInGroup(QStringLiteral(" 杀奇偶 "), QStringLiteral("parityGroup"), m_kills.parity),
         WrapInGroup(QStringLiteral(" 杀边中 "), QStringLiteral("edgeGroup"), m_kills.edge), recentGroup});
    LayOutMakerColumns(this, {left, middle}, gridPanel, 3, m_result);

    // Choosing a count mode moves the focus off the drop-down and back to the window.
    connect(m_banker->countMode(), &QComboBox::activated, this, [this] { setFocus(); });
    // Choosing an item runs again even when it is the item already shown.
    connect(m_periods, &QComboBox::activated, this, &TwoStarMakerWindow::collectRecent);
    connect(m_gridPeriods, &QComboBox::activated, this, &TwoStarMakerWindow::fillGrid);
    connect(m_positions, &ToggleGroup::clicked, this, &TwoStarMakerWindow::positionClicked);

    // The box is watched before the first collectRecent, because fill records nothing for a box
    // that is not watched.
    m_refill->watch(m_recent, "recent");
    // The window opens with 10 periods of recent numbers and 20 periods in the grid.
    m_periods->setCurrentIndex(10);
    collectRecent();
    fillGrid();
    resize(1240, 720);

    m_kills.addTo(m_filters);
    m_filters.add("recent", m_recent);
    m_filters.add("compound", m_compound);
}

makers::TwoStarSettings TwoStarMakerWindow::settings() const
{
    makers::TwoStarSettings s;
    const auto rows = m_base->rowDigits();
    s.rows = {rows[0], rows[1]};
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    m_filters.read(s);
    s.refill = m_refill->entries();
    return s;
}

void TwoStarMakerWindow::applySettings(const makers::TwoStarSettings& s)
{
    m_base->apply({s.rows[0], s.rows[1]}, s.typed);
    m_banker->apply(s.banker);
    m_filters.apply(s);
    // As in the three-star window, the restore follows the filters, since writing the recent box
    // drops its entry.
    m_refill->restore(s.refill);
}

void TwoStarMakerWindow::generate()
{
    m_result->showOutcome(makers::MakeTwoStar(settings()));
}

void TwoStarMakerWindow::collectRecent()
{
    // Every drop-down item parses as a count, so the box stays unchanged only when the history
    // cannot be read; "0" empties it and records 0 periods.
    const auto positions = PositionsOrDefault(m_positions->checkedValues(), "45");
    const auto count = RecentPeriodCount(m_periods->currentText());
    if (const auto numbers = RecentNumbers(m_services, m_periods->currentText(), positions); numbers && count)
        m_refill->fill(m_recent, *numbers, {*count, positions.text()});
}

void TwoStarMakerWindow::fillGrid()
{
    QString period = m_gridPeriods->currentText();
    // Reading fails silently: the grid keeps its old rows and no message appears.
    period.chop(1); // "20期" -> "20"
    const auto draws = ReadRecentDraws(m_services, period.toInt());
    if (!draws)
        return; // the grid keeps what it shows
    // The rows are emptied first so that no item from the last fill survives. Then one row of nine
    // cells is added per draw, newest first.
    m_grid->setRowCount(0);
    // If the checked positions do not parse, RecentGridRow gets an empty PositionSet.
    const auto positions = PositionSet::parse(m_positions->checkedValues().join(QString()).toStdString());
    m_grid->setRowCount(static_cast<int>(draws->size()));
    for (int r = 0; r < static_cast<int>(draws->size()); ++r) {
        const auto& draw = (*draws)[static_cast<std::size_t>(r)];
        const auto cells = makers::RecentGridRow(draw.period, draw.number, positions.valueOr(PositionSet()));
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(Q(cells[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, item);
        }
    }
}

// Example: ticking a third position empties the grid, and unticking back to two fills it again.
// Position clicks never re-extract the recent box.
void TwoStarMakerWindow::positionClicked()
{
    // Only a pair of positions makes a two-star statistic; anything else leaves the titles alone.
    if (m_positions->checkedCount() == 2)
        fillGrid();
    else
        m_grid->setRowCount(0);
}

// The ticked digits of the tens and ones rows are added to the box text by AddJunkCompound. On
// failure its message shows and the box stays as it was; the ticks stay in both cases.
void TwoStarMakerWindow::addJunkCompound()
{
    const auto added = makers::AddJunkCompound(BoxText(m_compound), m_junkTens->checkedText().toStdString(),
                                               m_junkOnes->checkedText().toStdString());
    if (!added.ok()) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(added.error().message),
                                 MessageIcon::Information);
        return;
    }
    SetBoxText(m_compound, *added);
}

} // namespace qinglan::app
