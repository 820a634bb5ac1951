/*
 * Builds the four-star maker window for the 千, 百, 十 and 个 positions and turns its controls into
 * FourStarSettings and back. Unlike the five-star window, generate() runs MakeFourStar on the GUI
 * thread and hands the outcome straight to the result panel. The 杀012路 and 杀最近开出号 extractions both
 * go through recentDrawNumbers(), which parses a period box and reads that many draws. Each
 * extraction then fills its box through m_refill, with an entry recording the count and the 前四/后四
 * choice. settings() and applySettings() go through m_filters for the filter controls and handle
 * the base, banker and refill data themselves.
 */
#include "FourStarMakerWindow.h"

#include "RecentDraws.h"
#include "backtest/BacktestWindow.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"
#include "makers/ThreeStarMaker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// A narrow one-line box for a period count, capped at maxLength characters, with its own
// accessible name.
QLineEdit* PeriodBox(const QString& text, int maxLength, const QString& objectName, const QString& accessibleName)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setMaxLength(maxLength);
    box->setMaximumWidth(60);
    return box;
}

} // namespace

FourStarMakerWindow::FourStarMakerWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_base(new BaseNumberPanel({QStringLiteral("千位："), QStringLiteral("百位："),
                                  QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(4, this)),
      m_combos(new ComboPanel(QStringLiteral(" 杀三码组合 "), 3, services.messages)),
      m_sums(new ToggleGroup(QString(), ValueToggles(0, 36, QStringLiteral("和值")), 10, QStringLiteral("sums"))),
      m_spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10, QStringLiteral("spans"))),
      m_size(PatternToggleGroup(makers::PatternKind::Size, 4, 4, QStringLiteral("sizes"))),
      m_parity(PatternToggleGroup(makers::PatternKind::Parity, 4, 4, QStringLiteral("parities"))),
      m_edge(PatternToggleGroup(makers::PatternKind::Edge, 4, 4, QStringLiteral("edges"))),
      m_roads(MakeTextBox(QStringLiteral("roadBox"), QStringLiteral("012路"))),
      m_roadPeriods(PeriodBox(QStringLiteral("15"), 3, QStringLiteral("roadPeriods"), QStringLiteral("最近期数"))),
      m_fourDigits(new QComboBox),
      m_recent(MakeTextBox(QStringLiteral("recentBox"), QStringLiteral("最近开出号"))),
      m_periods(PeriodBox(QStringLiteral("500"), 4, QStringLiteral("periodText"), QStringLiteral("期数"))),
      m_result(nullptr), m_refill(new RefillRecorder(this))
{
    SetUpMakerWindow(this, QStringLiteral("FourStarMakerWindow"), QStringLiteral("四星做号"));
    auto hooks = SettingsHooks(this, makers::FourStarSettingsToJson, makers::FourStarSettingsFromJson);
    hooks.generate = [this] { generate(); };
    hooks.backtest = BacktestOpener(services, this, backtest::MakerKind::FourStar);
    m_result =
        new ResultPanel(4, QStringLiteral("四星做号"), services.messages, services.dataDir, std::move(hooks));

    auto* sumsClear = MakeClearButton(m_sums, QStringLiteral("sumsClear"));

    // 杀012路: a box filled by hand or from the recent draws' patterns.
    m_fourDigits->setObjectName(QStringLiteral("fourDigits"));
    m_fourDigits->setAccessibleName(QStringLiteral("前四后四"));
    m_fourDigits->addItems({Q(makers::kFirstFour), Q(makers::kLastFour)});
    // Index 1 selects kLastFour, so extractions read 后四 until the user changes it. fourDigits()
    // reads the choice back by comparing the text.
    m_fourDigits->setCurrentIndex(1);
    auto* roadExtract = MakeSmallButton(QStringLiteral("提取"), QStringLiteral("roadExtract"));
    auto* roadClear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("roadClear"));
    connect(roadExtract, &QPushButton::clicked, this, &FourStarMakerWindow::extractRoads);
    connect(roadClear, &QPushButton::clicked, m_roads, &QPlainTextEdit::clear);
    auto* roadsGroup = MakeToolGroup(QStringLiteral(" 杀012路(可手工输入,用空格分隔) "), QStringLiteral("roadsGroup"));
    auto* roadsLayout = new QVBoxLayout(roadsGroup);
    m_roads->setFixedHeight(60);
    roadsLayout->addWidget(m_roads);
    auto* roadRow = new QHBoxLayout;
    roadRow->addWidget(new QLabel(QStringLiteral("最近期数：")));
    roadRow->addWidget(m_roadPeriods);
    roadRow->addWidget(roadExtract);
    roadRow->addWidget(m_fourDigits);
    roadRow->addStretch();
    roadRow->addWidget(roadClear);
    roadsLayout->addLayout(roadRow);

    // 杀最近开出号.
    auto* recentExtract = MakeSmallButton(QStringLiteral("提取号码"), QStringLiteral("recentExtract"));
    auto* recentClear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("recentClear"));
    connect(recentExtract, &QPushButton::clicked, this, &FourStarMakerWindow::extractRecent);
    connect(recentClear, &QPushButton::clicked, m_recent, &QPlainTextEdit::clear);
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"));
    auto* recentGroup = MakeRecentGroup(QStringLiteral(" 杀最近开出号(可手工输入,用空格分隔) "), m_recent,
                                        recentCount, m_periods, {recentExtract, recentClear});

    // Only these two boxes are filled by extraction, so only they are watched.
    m_refill->watch(m_roads, "roadText");
    m_refill->watch(m_recent, "recent");

    auto* left = MakeColumn({m_base, m_banker->bankerGroup(), m_banker->groupsGroup(), m_combos});
    // The three 4×4 pattern groups one above the other: side by side they would widen the window.
    auto* middle = MakeColumn(
        {WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_sums, {sumsClear}, 44),
         WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_spans),
         WrapInGroup(QStringLiteral(" 杀大小 "), QStringLiteral("sizeGroup"), m_size),
         WrapInGroup(QStringLiteral(" 杀奇偶 "), QStringLiteral("parityGroup"), m_parity),
         WrapInGroup(QStringLiteral(" 杀边中 "), QStringLiteral("edgeGroup"), m_edge), roadsGroup});
    LayOutMakerColumns(this, {left, middle}, recentGroup, 1, m_result);
    resize(1120, 800);

    // The 前四/后四 combo box is not registered here. settings() never reads it directly; the choice
    // used for a fill reaches the settings only through that fill's refill entry.
    m_filters.add("combos", m_combos);
    m_filters.add("sums", m_sums);
    m_filters.add("spans", m_spans);
    m_filters.add("size", m_size);
    m_filters.add("parity", m_parity);
    m_filters.add("edge", m_edge);
    m_filters.add("roadText", m_roads);
    m_filters.add("recent", m_recent);
}

makers::FourStarSettings FourStarMakerWindow::settings() const
{
    makers::FourStarSettings s;
    const auto rows = m_base->rowDigits();
    // Takes the first four row digit sets, so rowDigits must return at least four.
    s.rows = {rows[0], rows[1], rows[2], rows[3]};
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    m_filters.read(s);
    s.refill = m_refill->entries();
    return s;
}

void FourStarMakerWindow::applySettings(const makers::FourStarSettings& s)
{
    m_base->apply({s.rows[0], s.rows[1], s.rows[2], s.rows[3]}, s.typed);
    m_banker->apply(s.banker);
    m_filters.apply(s);
    m_refill->restore(s.refill);
}

void FourStarMakerWindow::generate()
{
    // Runs on the GUI thread: the window does not respond until MakeFourStar returns.
    m_result->showOutcome(makers::MakeFourStar(settings()));
}

makers::FourDigits FourStarMakerWindow::fourDigits() const
{
    // Any text other than kFirstFour counts as 后四, so Last is the fallback.
    return m_fourDigits->currentText() == Q(makers::kFirstFour) ? makers::FourDigits::First
                                                                 : makers::FourDigits::Last;
}

makers::RefillEntry FourStarMakerWindow::refillEntry(int periods) const
{
    // The position text stored with a fill: "1234" for 前四 and "2345" for 后四.
    return {periods, fourDigits() == makers::FourDigits::First ? "1234" : "2345"};
}

std::optional<std::pair<int, std::vector<std::string>>> FourStarMakerWindow::recentDrawNumbers(QLineEdit* periods)
{
    // FourStarPeriodCount gives either an error for text that is no valid count, or an empty
    // value. Only the error shows a message and refocuses the box.
    const auto count = makers::FourStarPeriodCount(periods->text().toStdString());
    if (!count.ok()) {
        m_services.messages.show(this, QStringLiteral("错误"), Q(count.error().message), MessageIcon::Error);
        periods->setFocus();
        return std::nullopt;
    }
    if (!count->has_value())
        return std::nullopt; // no count the history can be read with: the box keeps its text
    // A failed history read also returns nothing, and the caller then leaves its box unchanged.
    auto numbers = RecentDrawNumbers(m_services, **count);
    if (!numbers)
        return std::nullopt;
    return std::pair{**count, std::move(*numbers)};
}

void FourStarMakerWindow::extractRoads()
{
    // read->first is the period count, which goes into the refill entry, and read->second holds
    // the draws. The road patterns follow the current 前四/后四 choice.
    if (const auto read = recentDrawNumbers(m_roadPeriods))
        m_refill->fill(m_roads, makers::CollectRecentRoads(read->second, fourDigits()), refillEntry(read->first));
}

void FourStarMakerWindow::extractRecent()
{
    // FourDigitPositions turns the 前四/后四 choice into the positions CollectRecent takes the digits
    // from.
    if (const auto read = recentDrawNumbers(m_periods))
        m_refill->fill(m_recent, makers::CollectRecent(read->second, makers::FourDigitPositions(fourDigits())),
                       refillEntry(read->first));
}

} // namespace qinglan::app
