/*
 * Builds the 组选 maker window and links it to the group-select maker and its draw statistics. Kill
 * panels sit on the left; the right side shows a statistics grid of recent draws above a
 * ResultPanel whose hooks generate, complement and save or load the settings as JSON. settings()
 * folds the widgets into GroupSelectSettings and always forces the Distinct banker count mode,
 * since the mode control is hidden. generate() runs MakeGroupSelect and writes the tidied banker
 * groups and combos back to their boxes. It then shows either a notice or the result.
 * refreshGrid() reads the chosen number of draws for the three positions checked in the title bar
 * and fills the grid.
 */
#include "Frm6ZhuXuan.h"

#include "RecentDraws.h"
#include "draws/StatisticsGrid.h"
#include "makers/GroupSelectStatistics.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Six text columns followed by ten omission columns, one for each digit 0 to 9 (6 + 10 = 16).
constexpr int kGridColumns = 16;
constexpr int kFirstOmissionColumn = 6;
// The embedded newline splits the third header over two lines.
const char* const kGridTitles[kFirstOmissionColumn] = {"期号", "开奖号", "组选\n号码", "和值", "跨度", "组选"};
// Widths in twips, shown at 15 twips a pixel.
constexpr int kGridWidthsTwips[kFirstOmissionColumn] = {1200, 900, 600, 600, 600, 700};
// 450 twips divided by 15 gives 30 pixels for each digit column.
constexpr int kDigitWidthTwips = 450;
// The window list starts at 1, so this value is selected through index 9, which shows "10期".
constexpr int kDefaultOmissionWindow = 10;

QComboBox* MakeList(const QString& objectName, const QString& accessibleName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    return box;
}

// 组三 is drawn in red, 豹子 in green, and any other shape in black.
QColor ShapeColour(const std::string& shape)
{
    if (shape == "组三")
        return QColor(255, 0, 0);
    if (shape == "豹子")
        return QColor(0, 255, 0);
    return QColor(Qt::black);
}

} // namespace

Frm6ZhuXuan::Frm6ZhuXuan(AppServices& services, QWidget* parent)
    : FramelessWindow(QStringLiteral("青岚排名计划集合(组选做号)"), Options{}, parent), m_services(services),
      m_positions(new ToggleGroup(QStringLiteral("位数："), PositionToggles(), 5, QStringLiteral("positions"))),
      m_kinds(new ToggleGroup(QString(),
                              TextToggles({std::string(makers::kGroupThree), std::string(makers::kGroupSix)},
                                          {"zhushan", "zhului"}, QString()),
                              2, QStringLiteral("kinds"))),
      m_digits(new ToggleGroup(QStringLiteral("号码："), DigitToggles(QStringLiteral("号码")), 10,
                               QStringLiteral("baseDigits"))),
      m_banker(new BankerPanels(3, this)),
      m_sums(new ToggleGroup(QString(), ValueToggles(1, 26, QStringLiteral("和值")), 13, QStringLiteral("sums"))),
      m_spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10, QStringLiteral("spans"))),
      m_combos(MakeTextBox(QStringLiteral("combosBox"), QStringLiteral("二码组合"))),
      m_comboRows{new ToggleGroup(QStringLiteral("第1码："), DigitToggles(QStringLiteral("第1码")), 10,
                                  QStringLiteral("comboFirst")),
                  new ToggleGroup(QStringLiteral("第2码："), DigitToggles(QStringLiteral("第2码")), 10,
                                  QStringLiteral("comboSecond"))},
      m_periods(MakeList(QStringLiteral("periodsBox"), QStringLiteral("期数"))),
      m_window(MakeList(QStringLiteral("omissionWindowBox"), QStringLiteral("遗漏统计期数"))),
      m_source(MakeList(QStringLiteral("omissionSourceBox"), QStringLiteral("遗漏统计方式"))),
      m_grid(new QTableWidget(0, kGridColumns)), m_result(nullptr)
{
    setObjectName(QStringLiteral("Frm6ZhuXuan"));
    setWindowTitle(QStringLiteral("青岚组选做号"));
    content()->setObjectName(QStringLiteral("makerContent"));
    content()->setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(MakerLook::StyleSheet());

    MakerHooks hooks;
    hooks.generate = [this] { generate(); };
    hooks.settingsJson = [this] { return makers::GroupSelectSettingsToJson(settings()); };
    hooks.applyJson = [this](const std::string& text) -> std::optional<std::string> {
        const auto loaded = makers::GroupSelectSettingsFromJson(text);
        if (!loaded.ok())
            return loaded.error().message;
        applySettings(*loaded);
        return std::nullopt;
    };
    hooks.complement = [this] { complement(); };
    m_result =
        new ResultPanel(3, QStringLiteral("组选做号"), services.messages, services.dataDir, std::move(hooks));

    // "位数：" sits in the title bar; 百 十 个 are on when the window opens.
    m_positions->setCheckedValues({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // Inserting at index 1 places the toggles just after the first item in the title strip;
    // nothing is inserted unless the strip's layout is a QHBoxLayout.
    if (auto* title = qobject_cast<QHBoxLayout*>(titleStrip()->layout()))
        title->insertWidget(1, m_positions);

    // Both group kinds and all ten base digits start checked.
    m_kinds->setAllChecked(true);
    auto* kindsGroup = WrapInGroup(QStringLiteral(" 组选 "), QStringLiteral("kindsGroup"), m_kinds);
    m_digits->setAllChecked(true);
    auto* baseGroup = WrapInGroup(QStringLiteral(" 基本号 "), QStringLiteral("baseGroup"), m_digits);

    // " 胆码 " without a count mode (a banker digit counts once), with its own "清空".
    m_banker->countMode()->hide();
    auto* bankerClear = MakeButton(QStringLiteral("清空"), QStringLiteral("bankerClear"));
    // Empties only the banker digits and their counts; the groups and the rest of the banker
    // settings are applied back unchanged.
    connect(bankerClear, &QPushButton::clicked, this, [this] {
        auto banker = m_banker->settings();
        banker.digits.clear();
        banker.counts.clear();
        m_banker->apply(banker);
    });
    // The clear button goes on its own right-aligned row below the banker widgets, but only when
    // that group uses a QVBoxLayout.
    if (auto* bankerLayout = qobject_cast<QVBoxLayout*>(m_banker->bankerGroup()->layout())) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(bankerClear);
        bankerLayout->addLayout(row);
    }
    m_banker->groupsGroup()->setTitle(QStringLiteral(" 胆组 "));

    auto* sumsClear = MakeButton(QStringLiteral("清"), QStringLiteral("sumsClear"));
    connect(sumsClear, &QPushButton::clicked, this, [this] { m_sums->setAllChecked(false); });

    // 杀二码组合.
    auto* combosClear = MakeButton(QStringLiteral("清"), QStringLiteral("combosClear"));
    auto* comboAdd = MakeButton(QStringLiteral("添加"), QStringLiteral("comboAdd"));
    auto* comboReset = MakeButton(QStringLiteral("清除"), QStringLiteral("comboReset"));
    connect(combosClear, &QPushButton::clicked, m_combos, &QPlainTextEdit::clear);
    connect(comboAdd, &QPushButton::clicked, this, &Frm6ZhuXuan::addCombo);
    connect(comboReset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_comboRows)
            row->setAllChecked(false);
    });
    for (int r = 0; r < 2; ++r) {
        connect(m_comboRows[static_cast<std::size_t>(r)], &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { comboDigitClicked(r, digit, checked); });
    }
    auto* combosGroup = MakeGroup(QStringLiteral(" 杀二码组合 "), QStringLiteral("combosGroup"));
    auto* combosLayout = new QGridLayout(combosGroup);
    m_combos->setFixedHeight(44);
    combosLayout->addWidget(new QLabel(QStringLiteral("二 码：")), 0, 0);
    combosLayout->addWidget(m_combos, 0, 1);
    combosLayout->addWidget(combosClear, 0, 2);
    combosLayout->addWidget(m_comboRows[0], 1, 0, 1, 2);
    combosLayout->addWidget(comboAdd, 1, 2);
    combosLayout->addWidget(m_comboRows[1], 2, 0, 1, 2);
    combosLayout->addWidget(comboReset, 2, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(kindsGroup);
    left->addWidget(baseGroup);
    left->addWidget(m_banker->bankerGroup());
    left->addWidget(m_banker->groupsGroup());
    left->addWidget(WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_sums, {sumsClear}));
    left->addWidget(WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_spans));
    left->addWidget(combosGroup);
    left->addStretch();
    auto* right = new QVBoxLayout;
    // buildStatistics() must run before refreshGrid() below, because it fills the lists that
    // refreshGrid() reads.
    right->addWidget(buildStatistics(), 3);
    right->addWidget(m_result, 2);
    auto* columns = new QHBoxLayout(content());
    columns->addLayout(left);
    columns->addLayout(right, 1);
    resize(1180, 800);

    // The choice made on loading fills the grid at once; later choices set it up afresh first.
    refreshGrid();
    // Connecting only after the lists are filled means the index change from adding the first item
    // does not fire this handler.
    connect(m_periods, &QComboBox::currentIndexChanged, this, [this] {
        setUpGrid();
        refreshGrid();
    });
}

QWidget* Frm6ZhuXuan::buildStatistics()
{
    // Each item stores its period count as item data, which refreshGrid() reads back with
    // currentData().
    for (const int periods : makers::kGroupSelectPeriods)
        m_periods->addItem(QStringLiteral("%1期").arg(periods), periods);
    for (int window = 1; window <= kLargestOmissionWindow; ++window)
        m_window->addItem(QStringLiteral("%1期").arg(window), window);
    m_window->setCurrentIndex(kDefaultOmissionWindow - 1);
    // The order of these names matters: refreshGrid() treats index 1 as SubNumber and any other
    // index as DrawNumber.
    for (const auto name : kOmissionSourceNames)
        m_source->addItem(Q(name));
    auto* refresh = MakeButton(QStringLiteral("刷新"), QStringLiteral("refreshButton"));
    // Refreshing keeps the grid's headers and widths; only a change in the periods list calls
    // setUpGrid() first.
    connect(refresh, &QPushButton::clicked, this, &Frm6ZhuXuan::refreshGrid);

    m_grid->setObjectName(QStringLiteral("statisticsGrid"));
    m_grid->setAccessibleName(QStringLiteral("组选奖号统计"));
    m_grid->setHorizontalHeader(new TwoRowHeader(m_grid, kFirstOmissionColumn));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Rows are six pixels taller than a line of the grid's font.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    setUpGrid();

    auto* group = MakeGroup(QStringLiteral(" 奖号统计 "), QStringLiteral("statisticsGroup"));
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

// Drops all rows and rewrites every header and width. For example, the first column gets 1200 / 15
// = 80 pixels and each digit column 30.
void Frm6ZhuXuan::setUpGrid()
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

makers::GroupSelectSettings Frm6ZhuXuan::settings() const
{
    makers::GroupSelectSettings s;
    // A kind is on when its name is among the checked values, so no kinds checked gives false for
    // both.
    const QStringList kinds = m_kinds->checkedValues();
    s.groupThree = kinds.contains(Q(makers::kGroupThree));
    s.groupSix = kinds.contains(Q(makers::kGroupSix));
    // The checked digits come back as one string, which applySettings() splits into single
    // characters again.
    s.digits = m_digits->checkedText().toStdString();
    s.banker = m_banker->settings();
    s.banker.countMode = makers::CountMode::Distinct;
    s.sums = m_sums->checkedNumbers();
    s.spans = m_spans->checkedNumbers();
    s.combos = BoxText(m_combos);
    return s;
}

void Frm6ZhuXuan::applySettings(const makers::GroupSelectSettings& s)
{
    QStringList kinds;
    if (s.groupThree)
        kinds << Q(makers::kGroupThree);
    if (s.groupSix)
        kinds << Q(makers::kGroupSix);
    m_kinds->setCheckedValues(kinds);
    // Splitting on an empty string cuts the text into single characters, and SkipEmptyParts drops
    // the empty pieces at the ends; e.g. "0369" gives "0", "3", "6", "9".
    m_digits->setCheckedValues(QString::fromStdString(s.digits).split(QString(), Qt::SkipEmptyParts));
    // The stored count mode is applied as it is, but settings() overrides it with Distinct
    // whenever it is read.
    m_banker->apply(s.banker);
    m_sums->setCheckedValues(FromNumbers(s.sums));
    m_spans->setCheckedValues(FromNumbers(s.spans));
    SetBoxText(m_combos, s.combos);
}

void Frm6ZhuXuan::notify(const makers::GroupSelectNotice& notice)
{
    if (notice.error)
        m_services.messages.show(this, QStringLiteral("错误"), Q(notice.text), MessageIcon::Error);
    else
        m_services.messages.show(this, QStringLiteral("提示"), Q(notice.text), MessageIcon::Information);
}

void Frm6ZhuXuan::generate()
{
    const auto run = makers::MakeGroupSelect(settings());
    // The boxes show their tidied text even when a later check stops generation.
    if (run.groups && *run.groups != settings().banker.groups) {
        auto banker = m_banker->settings();
        banker.groups = *run.groups;
        m_banker->apply(banker);
    }
    if (run.combos && *run.combos != BoxText(m_combos))
        SetBoxText(m_combos, *run.combos);
    if (run.notice) {
        // A notice can follow tidying, so the boxes may already have been rewritten when
        // generation stops here.
        notify(*run.notice); // the previous result stays
        return;
    }
    m_result->showResult(run.outcome->result, makers::KillSummary(run.outcome->kills));
}

// Complements the numbers currently in the result box for the checked kinds, then shows the new
// list with an empty kill summary.
void Frm6ZhuXuan::complement()
{
    const auto s = settings();
    const auto run = makers::GroupSelectComplement(s.groupThree, s.groupSix, BoxText(m_result->resultBox()));
    if (run.notice) {
        notify(*run.notice);
        // Only the "nothing to complement" notice moves focus to the result box; other notices
        // leave focus where it was.
        if (run.notice->text == makers::kMessageNothingToComplement)
            m_result->resultBox()->setFocus();
        return;
    }
    m_result->showResult(*run.result, {});
}

void Frm6ZhuXuan::refreshGrid()
{
    // The checked position values are joined into one string, e.g. "345" for the default 百 十 个,
    // before PositionSet parses them.
    std::string positions;
    for (const auto& value : m_positions->checkedValues())
        positions += value.toStdString();
    const auto parsed = PositionSet::parse(positions);
    // The statistics need exactly three positions; any other count, or a string that fails to
    // parse, gives an information notice and leaves the grid as it is.
    if (!parsed.ok() || parsed->size() != 3) {
        notify({std::string(makers::kMessageGroupSelectPositions), false});
        return;
    }
    const auto records = ReadRecentDraws(m_services, m_periods->currentData().toInt());
    if (!records)
        return; // the grid keeps what it shows
    std::vector<HistoryDraw> draws;
    draws.reserve(records->size());
    for (const auto& record : *records)
        draws.push_back({record.period, record.number});
    const auto rows = makers::GroupSelectStatistics(
        draws, *parsed, m_window->currentData().toInt(),
        m_source->currentIndex() == 1 ? OmissionSource::SubNumber : OmissionSource::DrawNumber);
    // A failed calculation returns silently and leaves the grid showing its previous rows.
    if (!rows.ok())
        return;

    // Setting the row count to zero first discards every old item before the grid is sized for the
    // new rows.
    m_grid->setRowCount(0);
    m_grid->setRowCount(static_cast<int>(rows->size()));
    const QColor omissionColour(180, 180, 180);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const auto& row = (*rows)[static_cast<std::size_t>(r)];
        const std::array<std::string, kFirstOmissionColumn> cells = {row.period, row.number, row.groupNumber,
                                                                     row.sum,    row.span,   row.shape};
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (c < kFirstOmissionColumn) {
                item->setText(Q(cells[static_cast<std::size_t>(c)]));
                // Only the last text column, the shape, is coloured through ShapeColour().
                if (c == kFirstOmissionColumn - 1)
                    item->setForeground(ShapeColour(row.shape));
            } else if (row.hasOmissions) {
                item->setText(QString::number(row.omissions[static_cast<std::size_t>(c - kFirstOmissionColumn)]));
                item->setForeground(omissionColour);
            }
            m_grid->setItem(r, c, item);
        }
    }
}

void Frm6ZhuXuan::comboDigitClicked(int row, int digit, bool checked)
{
    // Each row holds at most one digit, and the two rows never the same one.
    if (!checked)
        return;
    auto* own = m_comboRows[static_cast<std::size_t>(row)];
    for (int d = 0; d <= 9; ++d) {
        if (d != digit)
            own->button(d)->setChecked(false);
    }
    // 1 - row is the other row (0 becomes 1, 1 becomes 0), where the same digit is unchecked.
    m_comboRows[static_cast<std::size_t>(1 - row)]->button(digit)->setChecked(false);
}

void Frm6ZhuXuan::addCombo()
{
    // Passes the current box text and the digit checked in each row; the returned text replaces
    // the box and both rows are reset.
    const auto added = makers::AddCombo(BoxText(m_combos), m_comboRows[0]->checkedText().toStdString(),
                                        m_comboRows[1]->checkedText().toStdString());
    if (!added.ok()) {
        // A rejected combo shows an information notice, and both rows keep their digits.
        notify({added.error().message, false});
        return;
    }
    SetBoxText(m_combos, *added);
    for (auto* row : m_comboRows)
        row->setAllChecked(false);
}

} // namespace qinglan::app
