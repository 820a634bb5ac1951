/*
 * Builds the group-select maker window and its draw-statistics grid, and links both to a
 * ResultPanel. The constructor creates the toggle groups, the banker panels and the combo panel.
 * It then hands the panel hooks for JSON settings, generating, backtesting and complementing, so
 * the panel's buttons call back into this window. settings() gathers every control into one
 * GroupSelectSettings, and applySettings() writes one back. generate() and complement() pass those
 * settings to the maker functions and show either a notice or a result. buildStatistics() must
 * fill the periods box before refreshGrid() reads it, and refreshGrid() reads the recent draws at
 * the three checked positions and fills the grid.
 */
#include "GroupSelectMakerWindow.h"

#include "RecentDraws.h"
#include "backtest/BacktestWindow.h"
#include "draws/StatisticsGrid.h"
#include "makers/GroupSelectStatistics.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Six text columns followed by one omission column for each digit 0 to 9, so 6 + 10 = 16.
constexpr int kGridColumns = 16;
// Marks where the digit columns begin, and sets the length of the title and width tables.
constexpr int kFirstOmissionColumn = 6;
const char* const kGridTitles[kFirstOmissionColumn] = {"期号", "开奖号", "组选\n号码", "和值", "跨度", "组选"};
// Widths in twips, shown at 15 twips a pixel.
constexpr int kGridWidthsTwips[kFirstOmissionColumn] = {1200, 900, 600, 600, 600, 700};
// Each digit column is 450 / 15 = 30 pixels wide.
constexpr int kDigitWidthTwips = 450;

// Sets the colour of the shape cell: red for 组三, green for 豹子 and black for any other shape, such
// as 组六.
QColor ShapeColour(const std::string& shape)
{
    if (shape == "组三")
        return QColor(255, 0, 0);
    if (shape == "豹子")
        return QColor(0, 255, 0);
    return QColor(Qt::black);
}

} // namespace

// m_result is created in the body and not in the list, because its hooks capture this and must be
// filled first. Sums run from 1 to 26 in 13 columns, which makes two rows. Spans run from 0 to 9
// in one row of ten.
GroupSelectMakerWindow::GroupSelectMakerWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_positions(
          new ToggleGroup(QStringLiteral("位数："), PositionToggles(), 5, QStringLiteral("positions"))),
      m_kinds(new ToggleGroup(QString(),
                              TextToggles({std::string(makers::kGroupThree), std::string(makers::kGroupSix)},
                                          {"zhushan", "zhului"}, QString()),
                              2, QStringLiteral("kinds"))),
      m_digits(new ToggleGroup(QStringLiteral("号码："), DigitToggles(QStringLiteral("号码")), 10,
                               QStringLiteral("baseDigits"))),
      m_banker(new BankerPanels(3, this)),
      m_sums(new ToggleGroup(QString(), ValueToggles(1, 26, QStringLiteral("和值")), 13, QStringLiteral("sums"))),
      m_spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10, QStringLiteral("spans"))),
      m_combos(new ComboPanel(QStringLiteral(" 杀二码组合 "), 2, services.messages)),
      m_periods(MakeList(QStringLiteral("periodsBox"), QStringLiteral("期数"))),
      m_window(MakeOmissionWindowList()), m_source(MakeOmissionSourceList()),
      m_grid(new QTableWidget(0, kGridColumns)), m_result(nullptr)
{
    SetUpMakerWindow(this, QStringLiteral("GroupSelectMakerWindow"), QStringLiteral("组选做号"));
    // The hooks are moved into the ResultPanel, so every callback has to be set before the panel
    // is built.
    auto hooks = SettingsHooks(this, makers::GroupSelectSettingsToJson, makers::GroupSelectSettingsFromJson);
    hooks.generate = [this] { generate(); };
    hooks.backtest = BacktestOpener(services, this, backtest::MakerKind::GroupSelect);
    hooks.complement = [this] { complement(); };
    // A width of 3 means three-digit numbers, and 组选做号 also serves as the default preset and
    // export file name.
    m_result =
        new ResultPanel(3, QStringLiteral("组选做号"), services.messages, services.dataDir, std::move(hooks));

    // "位数：" sits in the title bar; 百 十 个 are on when the window opens.
    m_positions->setCheckedValues({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // The position toggles appear only when the title strip uses a QHBoxLayout, and they go in
    // after its first item.
    if (auto* title = qobject_cast<QHBoxLayout*>(titleStrip()->layout()))
        title->insertWidget(1, m_positions);

    // Both kinds start checked, so a first generate makes 组三 and 组六 together.
    m_kinds->setAllChecked(true);
    auto* kindsGroup = WrapInGroup(QStringLiteral(" 组选 "), QStringLiteral("kindsGroup"), m_kinds);
    m_digits->setAllChecked(true);
    auto* baseGroup = WrapInGroup(QStringLiteral(" 基本号 "), QStringLiteral("baseGroup"), m_digits);

    // " 胆码 " without a count mode (a banker digit counts once), with its own "清空".
    m_banker->countMode()->hide();
    // This clear resets only the banker digits and counts. It goes through settings() and apply(),
    // so the groups and group counts are kept.
    auto* bankerClear = MakeButton(QStringLiteral("清空"), QStringLiteral("bankerClear"));
    connect(bankerClear, &QPushButton::clicked, this, [this] {
        auto banker = m_banker->settings();
        banker.digits.clear();
        banker.counts.clear();
        m_banker->apply(banker);
    });
    // The clear button is added on its own row, right-aligned under the banker digits.
    if (auto* bankerLayout = qobject_cast<QVBoxLayout*>(m_banker->bankerGroup()->layout())) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(bankerClear);
        bankerLayout->addLayout(row);
    }
    m_banker->groupsGroup()->setTitle(QStringLiteral(" 胆组 "));
    m_banker->groupsGroup()->setAccessibleName(QStringLiteral("胆组"));

    auto* sumsClear = MakeClearButton(m_sums, QStringLiteral("sumsClear"));

    auto* sumsGroup = WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_sums, {sumsClear});
    auto* spansGroup = WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_spans);
    auto* left = MakeColumn({kindsGroup, baseGroup, m_banker->bankerGroup(), m_banker->groupsGroup(),
                             sumsGroup, spansGroup, m_combos});
    // The statistics sit above the result, with stretch 3 against the result's 2.
    LayOutMakerColumns(this, {left}, buildStatistics(), 3, m_result);
    resize(1180, 800);

    // The choice made on loading fills the grid at once; later choices set it up afresh first.
    refreshGrid();
    // The signal is connected only after buildStatistics has added the period items, so filling
    // the box does not set up or refresh the grid.
    connect(m_periods, &QComboBox::currentIndexChanged, this, [this] {
        setUpGrid();
        refreshGrid();
    });

    // These keys register sums, spans and combos with m_filters, so settings() and applySettings()
    // read and write them through it.
    m_filters.add("sums", m_sums);
    m_filters.add("spans", m_spans);
    m_filters.add("combos", m_combos);
}

// Each period item keeps its count as item data, and refreshGrid reads it through currentData().
QWidget* GroupSelectMakerWindow::buildStatistics()
{
    for (const int periods : makers::kGroupSelectPeriods)
        m_periods->addItem(QStringLiteral("%1期").arg(periods), periods);
    auto* refresh = MakeButton(QStringLiteral("刷新"), QStringLiteral("refreshButton"));
    connect(refresh, &QPushButton::clicked, this, &GroupSelectMakerWindow::refreshGrid);

    m_grid->setObjectName(QStringLiteral("statisticsGrid"));
    m_grid->setAccessibleName(QStringLiteral("组选奖号统计"));
    // The header is given the index of the first digit column, which splits its titles from the
    // digit titles.
    m_grid->setHorizontalHeader(new TwoRowHeader(m_grid, kFirstOmissionColumn));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels tall.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    setUpGrid();

    auto* group = MakeToolGroup(QStringLiteral(" 奖号统计 "), QStringLiteral("statisticsGroup"));
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("期数：")));
    controls->addWidget(m_periods);
    controls->addWidget(new QLabel(QStringLiteral("遗漏统计期数：")));
    controls->addWidget(m_window);
    controls->addWidget(new QLabel(QStringLiteral("遗漏统计方式：")));
    controls->addWidget(m_source);
    controls->addWidget(refresh);
    controls->addStretch();
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(controls);
    layout->addWidget(m_grid, 1);
    return group;
}

// Drops every row and rewrites all 16 headers and widths. For example, column 0 is titled 期号 and
// is 1200 / 15 = 80 pixels wide, while column 9 is titled "3" and is 30 pixels wide.
void GroupSelectMakerWindow::setUpGrid()
{
    m_grid->setRowCount(0);
    m_grid->setColumnCount(kGridColumns);
    for (int c = 0; c < kGridColumns; ++c) {
        const bool digit = c >= kFirstOmissionColumn;
        auto* title = new QTableWidgetItem(digit ? QString::number(c - kFirstOmissionColumn)
                                                 : QString::fromUtf8(kGridTitles[c]));
        title->setTextAlignment(Qt::AlignCenter);
        m_grid->setHorizontalHeaderItem(c, title);
        m_grid->setColumnWidth(c, (digit ? kDigitWidthTwips : kGridWidthsTwips[c]) / 15);
    }
}

// The count mode is forced to Distinct because its box is hidden in this window. The filters are
// read last, into the same settings.
makers::GroupSelectSettings GroupSelectMakerWindow::settings() const
{
    makers::GroupSelectSettings s;
    const QStringList kinds = m_kinds->checkedValues();
    s.groupThree = kinds.contains(Q(makers::kGroupThree));
    s.groupSix = kinds.contains(Q(makers::kGroupSix));
    s.digits = m_digits->checkedText().toStdString();
    s.banker = m_banker->settings();
    s.banker.countMode = makers::CountMode::Distinct;
    m_filters.read(s);
    return s;
}

// The digit string is split into single characters, so "0369" checks 0, 3, 6 and 9.
void GroupSelectMakerWindow::applySettings(const makers::GroupSelectSettings& s)
{
    QStringList kinds;
    if (s.groupThree)
        kinds << Q(makers::kGroupThree);
    if (s.groupSix)
        kinds << Q(makers::kGroupSix);
    m_kinds->setCheckedValues(kinds);
    m_digits->setCheckedValues(QString::fromStdString(s.digits).split(QString(), Qt::SkipEmptyParts));
    m_banker->apply(s.banker);
    m_filters.apply(s);
}

// An error notice opens a 错误 box with an error icon. Any other notice opens a 提示 box with an
// information icon.
void GroupSelectMakerWindow::notify(const makers::GroupSelectNotice& notice)
{
    if (notice.error)
        m_services.messages.show(this, QStringLiteral("错误"), Q(notice.text), MessageIcon::Error);
    else
        m_services.messages.show(this, QStringLiteral("提示"), Q(notice.text), MessageIcon::Information);
}

// settings() is read again for the comparison, so the tidied groups are written back only when
// they differ from what the box now holds.
void GroupSelectMakerWindow::generate()
{
    const auto run = makers::MakeGroupSelect(settings());
    // The boxes show their tidied text even when a later check stops generation.
    if (run.groups && *run.groups != settings().banker.groups) {
        auto banker = m_banker->settings();
        banker.groups = *run.groups;
        m_banker->apply(banker);
    }
    if (run.combos && *run.combos != m_combos->text())
        m_combos->setText(*run.combos);
    // A notice ends the run before the outcome is touched. Past this point the outcome is taken to
    // be present.
    if (run.notice) {
        notify(*run.notice); // the previous result stays
        return;
    }
    m_result->showResult(run.outcome->result, makers::KillSummary(run.outcome->kills));
}

// The complement is built from the checked kinds and the current result text. It shows no kill
// summary.
void GroupSelectMakerWindow::complement()
{
    const auto s = settings();
    const auto run = makers::GroupSelectComplement(s.groupThree, s.groupSix, BoxText(m_result->resultBox()));
    if (run.notice) {
        notify(*run.notice);
        // When there is nothing to complement, focus moves to the result box so numbers can be
        // typed in.
        if (run.notice->text == makers::kMessageNothingToComplement)
            m_result->resultBox()->setFocus();
        return;
    }
    m_result->showResult(*run.result, {});
}

// The checked position values are joined in order, so 百, 十 and 个 give "345". The set must parse to
// exactly three positions, otherwise a 提示 notice is shown and the grid is left as it is.
void GroupSelectMakerWindow::refreshGrid()
{
    std::string positions;
    for (const auto& value : m_positions->checkedValues())
        positions += value.toStdString();
    const auto parsed = PositionSet::parse(positions);
    if (!parsed.ok() || parsed->size() != 3) {
        notify({std::string(makers::kMessageGroupSelectPositions), false});
        return;
    }
    // The count comes from the selected period item's data.
    const auto records = ReadRecentDraws(m_services, m_periods->currentData().toInt());
    if (!records)
        return; // the grid keeps what it shows
    std::vector<HistoryDraw> draws;
    draws.reserve(records->size());
    for (const auto& record : *records)
        draws.push_back({record.period, record.number});
    // Source index 1 counts omissions on the sub-number, and any other index counts them on the
    // draw number.
    const auto rows = makers::GroupSelectStatistics(
        draws, *parsed, m_window->currentData().toInt(),
        m_source->currentIndex() == 1 ? OmissionSource::SubNumber : OmissionSource::DrawNumber);
    if (!rows.ok())
        return;

    // Dropping to zero first deletes the old items before the new row count is set.
    m_grid->setRowCount(0);
    m_grid->setRowCount(static_cast<int>(rows->size()));
    const QColor omissionColour(180, 180, 180);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const auto& row = (*rows)[static_cast<std::size_t>(r)];
        // The cells follow the order of kGridTitles, so each value lands under its title.
        const std::array<std::string, kFirstOmissionColumn> cells = {row.period, row.number, row.groupNumber,
                                                                     row.sum,    row.span,   row.shape};
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (c < kFirstOmissionColumn) {
                item->setText(Q(cells[static_cast<std::size_t>(c)]));
                // Only the shape column, index 5, is coloured.
                if (c == kFirstOmissionColumn - 1)
                    item->setForeground(ShapeColour(row.shape));
            } else if (row.hasOmissions) {
                // Column c shows the omission of digit c − 6; for example, column 8 shows digit 2.
                item->setText(QString::number(row.omissions[static_cast<std::size_t>(c - kFirstOmissionColumn)]));
                item->setForeground(omissionColour);
            }
            m_grid->setItem(r, c, item);
        }
    }
}

} // namespace qinglan::app
