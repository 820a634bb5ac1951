/*
 * Lets a player run a backtest of one maker kind and read its result: the window reads the draws
 * needed, hands a copy of the request and history to m_job, and shows the report in the period
 * table, the filter table, the summaries and the profit chart. A betting plan is then worked out
 * on the window's thread over the report already shown, without running the backtest again, each
 * time a plan control changes. The run's choices are stored in the settings per maker kind; a
 * shown result can be exported as CSV, saved as JSON and opened again later. showReport must set
 * the plan inputs before recomputePlan can run a plan over them, and m_report stays null until a
 * run finishes or a saved result is opened.
 */
#include "BacktestWindow.h"

#include "PlanTableWindow.h"
#include "ProfitChart.h"
#include "backtest/BacktestExport.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/MakerPanels.h"
#include "makers/MakerWidgets.h"
#include "makers/RecentDraws.h"
#include "makers/ToolLook.h"
#include "shell/AppServices.h"
#include "shell/DataFolder.h"
#include "shell/ToggleButton.h"
#include "text/BoundedFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// A run shorter than this never shows its progress bar.
constexpr int kProgressDelayMs = 150;

// The enum's underlying value serves as the index into the per-kind settings key arrays.
int KindIndex(backtest::MakerKind kind)
{
    return static_cast<int>(kind);
}

QString KindLabel(backtest::MakerKind kind)
{
    // A value outside the five listed kinds falls through to an empty label.
    switch (kind) {
    case backtest::MakerKind::TwoStar:
        return QStringLiteral("二星");
    case backtest::MakerKind::ThreeStar:
        return QStringLiteral("三星");
    case backtest::MakerKind::FourStar:
        return QStringLiteral("四星");
    case backtest::MakerKind::FiveStar:
        return QStringLiteral("五星");
    case backtest::MakerKind::GroupSelect:
        return QStringLiteral("组选");
    }
    return {};
}

double Yuan(betting::Fen fen)
{
    // Fen are hundredths of a yuan: 12345 fen gives 123.45.
    return static_cast<double>(fen) / 100;
}

// A count box from 0 to most whose value 0 shows the given text in place of a number, so 0 stands
// for no limit or no stop.
QSpinBox* CountBox(const QString& objectName, const QString& accessibleName, int most, const QString& none)
{
    auto* box = new QSpinBox;
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setRange(0, most);
    box->setSpecialValueText(none);
    return box;
}

// A money amount in yuan with two decimals, from 0 to most.
QDoubleSpinBox* MoneyBox(const QString& objectName, const QString& accessibleName, double most)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setRange(0, most);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" 元"));
    return box;
}

} // namespace

// Only the group-select kind gets a second prize box, m_groupSixPrize; every use of it elsewhere
// checks for null.
BacktestWindow::BacktestWindow(AppServices& services, backtest::MakerKind kind, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent),
      m_services(services), m_kind(kind),
      m_positions(new ToggleGroup(QString(), PositionToggles(), 5, QStringLiteral("positions"))),
      m_periods(new QSpinBox), m_refill(new ToggleButton(QStringLiteral("按期提取"), QStringLiteral("refill"),
                                                         QStringLiteral("按期提取"))),
      m_cost(MoneyBox(QStringLiteral("costBox"), QStringLiteral("每注金额"), backtest::kMostCost)),
      m_multiple(new QSpinBox),
      m_prize(MoneyBox(QStringLiteral("prizeBox"),
                       kind == backtest::MakerKind::GroupSelect ? QStringLiteral("组三奖金")
                                                                : QStringLiteral("奖金"),
                       backtest::kMostPrize)),
      m_start(new QPushButton(QStringLiteral("开始回测"))),
      m_cancel(new QPushButton(QStringLiteral("取消回测"))),
      m_export(new QPushButton(QStringLiteral("导出…"))),
      m_saveResult(new QPushButton(QStringLiteral("保存结果…"))),
      m_openResult(new QPushButton(QStringLiteral("打开结果…"))), m_progress(new QProgressBar),
      m_planOn(new ToggleButton(QStringLiteral("倍投"), QStringLiteral("planOn"), QStringLiteral("倍投"))),
      m_planKind(new QComboBox), m_planValueLabel(new QLabel), m_planValue(new QLineEdit),
      m_maxMultiple(CountBox(QStringLiteral("maxMultipleBox"), QStringLiteral("限倍"),
                             static_cast<int>(betting::kMostPlanMultiple), QStringLiteral("不限"))),
      m_stopAfter(CountBox(QStringLiteral("stopAfterBox"), QStringLiteral("止损"), backtest::kMostPeriods,
                           QStringLiteral("不止损"))),
      m_capital(new QLineEdit), m_planStatus(new QLabel), m_planSummary(new QLabel), m_nextBet(new QLabel),
      m_planNote(new QLabel), m_periodModel(new PeriodTableModel(this)), m_periodTable(new QTableView),
      m_extractionHint(new QLabel), m_hindsight(new QLabel), m_summary(new QLabel),
      m_filterTable(new QTableWidget(0, 4)), m_chart(new ProfitChart), m_chooser(nullptr)
{
    // A function-local static, so every window shares one chooser for the rest of the program; all
    // file dialogs go through m_chooser.
    static DialogFileChooser platformChooser;
    m_chooser = &platformChooser;
    setObjectName(QStringLiteral("BacktestWindow"));
    setToolName(QStringLiteral("%1做号回测").arg(KindLabel(kind)));
    ApplyToolLook(content());

    // The choices of the run.
    auto* conditions = MakeToolGroup(QStringLiteral(" 回测条件 "), QStringLiteral("conditionsGroup"));
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(new QLabel(QStringLiteral("位数：")));
    firstRow->addWidget(m_positions);
    firstRow->addSpacing(12);
    auto* periodsLabel = new QLabel(QStringLiteral("回测期数："));
    periodsLabel->setBuddy(m_periods);
    firstRow->addWidget(periodsLabel);
    m_periods->setObjectName(QStringLiteral("periodsBox"));
    m_periods->setAccessibleName(QStringLiteral("回测期数"));
    // At least one period, so a run always has something to test.
    m_periods->setRange(1, backtest::kMostPeriods);
    m_periods->setSuffix(QStringLiteral(" 期"));
    firstRow->addWidget(m_periods);
    firstRow->addSpacing(12);
    m_refill->setToolTip(QStringLiteral("由提取按钮填入的框，每期按当时之前的开奖号重新提取"));
    firstRow->addWidget(m_refill);
    firstRow->addStretch();

    auto* secondRow = new QHBoxLayout;
    const auto addLabelled = [secondRow](const QString& text, QWidget* box) {
        auto* label = new QLabel(text);
        label->setBuddy(box);
        secondRow->addWidget(label);
        secondRow->addWidget(box);
        secondRow->addSpacing(8);
    };
    addLabelled(QStringLiteral("每注："), m_cost);
    m_multiple->setObjectName(QStringLiteral("multipleBox"));
    m_multiple->setAccessibleName(QStringLiteral("倍数"));
    m_multiple->setRange(1, backtest::kMostMultiple);
    m_multiple->setSuffix(QStringLiteral(" 倍"));
    addLabelled(QStringLiteral("倍数："), m_multiple);
    // Group select pays two prizes and needs a box for each; the other kinds have a single prize
    // box.
    if (kind == backtest::MakerKind::GroupSelect) {
        addLabelled(QStringLiteral("组三奖金："), m_prize);
        m_groupSixPrize =
            MoneyBox(QStringLiteral("groupSixPrizeBox"), QStringLiteral("组六奖金"), backtest::kMostPrize);
        addLabelled(QStringLiteral("组六奖金："), m_groupSixPrize);
    } else {
        addLabelled(QStringLiteral("每注奖金："), m_prize);
    }
    secondRow->addStretch();
    // Where the extracted boxes read the draw, beside the positions the run tests.
    m_extractionHint->setObjectName(QStringLiteral("extractionHint"));
    m_extractionHint->setTextFormat(Qt::PlainText);
    m_extractionHint->setWordWrap(true);
    m_extractionHint->setStyleSheet(QStringLiteral("color: rgb(120, 100, 60);"));
    m_extractionHint->hide();
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->addLayout(firstRow);
    conditionsLayout->addWidget(m_extractionHint);
    conditionsLayout->addLayout(secondRow);

    // The betting plan over the periods shown: worked out again at every change.
    auto* plan = MakeToolGroup(QStringLiteral(" 倍投 "), QStringLiteral("planGroup"));
    auto* planRow = new QHBoxLayout;
    m_planOn->setToolTip(QStringLiteral("按倍投计划计算每期倍数和余额"));
    planRow->addWidget(m_planOn);
    planRow->addSpacing(6);
    m_planKind->setObjectName(QStringLiteral("planKindBox"));
    m_planKind->setAccessibleName(QStringLiteral("倍投方式"));
    // The items follow the order of kPlanKindNames, which is what lets currentIndex be cast
    // straight to PlanKind elsewhere.
    for (const auto name : betting::kPlanKindNames)
        m_planKind->addItem(Q(name));
    planRow->addWidget(m_planKind);
    m_planValue->setObjectName(QStringLiteral("planValueEdit"));
    m_planValue->setMaxLength(4000);
    m_planValue->setMinimumWidth(90);
    m_planValueLabel->setBuddy(m_planValue);
    planRow->addWidget(m_planValueLabel);
    planRow->addWidget(m_planValue, 1);
    const auto addPlanBox = [planRow](const QString& text, QWidget* box) {
        auto* label = new QLabel(text);
        label->setBuddy(box);
        planRow->addSpacing(6);
        planRow->addWidget(label);
        planRow->addWidget(box);
    };
    addPlanBox(QStringLiteral("限倍："), m_maxMultiple);
    m_stopAfter->setSuffix(QStringLiteral(" 期"));
    addPlanBox(QStringLiteral("止损："), m_stopAfter);
    m_capital->setObjectName(QStringLiteral("capitalEdit"));
    m_capital->setAccessibleName(QStringLiteral("起始资金"));
    m_capital->setPlaceholderText(QStringLiteral("不限"));
    m_capital->setMaxLength(20);
    m_capital->setMaximumWidth(100);
    addPlanBox(QStringLiteral("起始资金(元)："), m_capital);
    auto* planTable = new QPushButton(QStringLiteral("倍投计划表…"));
    planTable->setObjectName(QStringLiteral("planTableButton"));
    connect(planTable, &QPushButton::clicked, this, &BacktestWindow::openPlanTable);
    planRow->addSpacing(6);
    planRow->addWidget(planTable);
    // A list that cannot be read or a rate that cannot be reached: said here, never in a box.
    m_planStatus->setObjectName(QStringLiteral("planStatus"));
    m_planStatus->setTextFormat(Qt::PlainText);
    m_planStatus->setWordWrap(true);
    m_planStatus->setStyleSheet(QStringLiteral("color: rgb(210, 0, 0);"));
    m_planStatus->hide();
    auto* planLayout = new QVBoxLayout(plan);
    planLayout->addLayout(planRow);
    planLayout->addWidget(m_planStatus);
    // The kind and its text are set before the plan signals are connected further down, so neither
    // switchPlanKind nor recomputePlan runs here.
    m_planKind->setCurrentIndex(static_cast<int>(m_planValueKind));
    m_planValue->setText(Q(m_planValues[static_cast<std::size_t>(m_planValueKind)]));
    showPlanValueHint();

    // The run.
    m_start->setObjectName(QStringLiteral("startButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->hide();
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setEnabled(false);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("回测进度"));
    m_progress->hide();
    connect(m_start, &QPushButton::clicked, this, &BacktestWindow::start);
    connect(m_cancel, &QPushButton::clicked, this, &BacktestWindow::cancel);
    connect(m_export, &QPushButton::clicked, this, &BacktestWindow::exportCsv);
    m_saveResult->setObjectName(QStringLiteral("saveResultButton"));
    m_saveResult->setEnabled(false);
    m_openResult->setObjectName(QStringLiteral("openResultButton"));
    connect(m_saveResult, &QPushButton::clicked, this, &BacktestWindow::saveResult);
    connect(m_openResult, &QPushButton::clicked, this, &BacktestWindow::openResult);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_start);
    runRow->addWidget(m_cancel);
    runRow->addWidget(m_progress, 1);
    runRow->addStretch();
    runRow->addWidget(m_openResult);
    runRow->addWidget(m_saveResult);
    runRow->addWidget(m_export);

    // The result.
    m_periodTable->setObjectName(QStringLiteral("periodTable"));
    m_periodTable->setAccessibleName(QStringLiteral("逐期结果"));
    m_periodTable->setModel(m_periodModel);
    m_periodTable->verticalHeader()->hide();
    // One row is the font height plus 6 pixels.
    m_periodTable->verticalHeader()->setDefaultSectionSize(m_periodTable->fontMetrics().height() + 6);
    m_periodTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_periodTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_periodTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_periodTable->horizontalHeader()->setStretchLastSection(true);
    m_periodTable->setColumnWidth(0, 90);
    m_periodTable->setColumnWidth(1, 60);
    m_periodTable->setColumnWidth(2, 64);
    m_periodTable->setColumnWidth(3, 40);
    m_periodTable->setColumnWidth(PeriodTableModel::KillersColumn, 110);
    // Every column from the cost on is 86 px except the killers column at 110; the multiple column
    // is narrowed after the loop, so that width must come after it.
    for (int column = PeriodTableModel::CostColumn; column < PeriodTableModel::ColumnCount; ++column)
        m_periodTable->setColumnWidth(column, column == PeriodTableModel::KillersColumn ? 110 : 86);
    m_periodTable->setColumnWidth(PeriodTableModel::MultipleColumn, 56);
    // The plan columns stay hidden until recomputePlan has a plan to show in them.
    m_periodTable->setColumnHidden(PeriodTableModel::MultipleColumn, true);
    m_periodTable->setColumnHidden(PeriodTableModel::PlanBalanceColumn, true);

    // The table stays at its newest period while the rows and the room for them settle, until the
    // user scrolls away from it.
    QScrollBar* rows = m_periodTable->verticalScrollBar();
    // Following holds only while the bar sits at its maximum, so any scroll up stops it.
    connect(rows, &QScrollBar::valueChanged, this,
            [this, rows](int value) { m_followNewest = value == rows->maximum(); });
    // When rows arrive while following, the bar jumps to the new end: at 400 with the maximum
    // growing to 520 it moves to 520.
    connect(rows, &QScrollBar::rangeChanged, this, [this, rows](int, int maximum) {
        if (m_followNewest)
            rows->setValue(maximum);
    });

    m_hindsight->setObjectName(QStringLiteral("hindsightLabel"));
    m_hindsight->setTextFormat(Qt::PlainText);
    m_hindsight->setWordWrap(true);
    m_hindsight->setStyleSheet(QStringLiteral("color: rgb(210, 0, 0);"));
    m_hindsight->hide();
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Room for the summary's three lines from the start: the tables below keep their place (and
    // their scrolling) when it arrives.
    m_summary->setMinimumHeight(3 * m_summary->fontMetrics().lineSpacing() + 4);
    m_planSummary->setObjectName(QStringLiteral("planSummaryLabel"));
    m_planSummary->setTextFormat(Qt::PlainText);
    m_planSummary->setWordWrap(true);
    m_planSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_planSummary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_planSummary->hide();
    // 本期该投: what the plan bets on the period after the newest shown.
    m_nextBet->setObjectName(QStringLiteral("nextBetLabel"));
    m_nextBet->setTextFormat(Qt::PlainText);
    m_nextBet->setWordWrap(true);
    m_nextBet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_nextBet->setToolTip(QStringLiteral("按最近一期的注数计算；过去的开奖不能预测这一期"));
    m_nextBet->hide();
    m_planNote->setObjectName(QStringLiteral("planNoteLabel"));
    m_planNote->setText(Q(betting::kPlanHonestNote));
    m_planNote->setWordWrap(true);
    m_planNote->setStyleSheet(QStringLiteral("color: rgb(120, 100, 60);"));
    m_planNote->hide();
    auto* note = new QLabel(QStringLiteral("注：回测只说明这些设置在已开各期的表现。每期开奖互不相关，"
                                           "过去的开奖不能预测下一期。"));
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(120, 100, 60);"));

    m_filterTable->setObjectName(QStringLiteral("filterTable"));
    m_filterTable->setAccessibleName(QStringLiteral("过滤误杀统计"));
    m_filterTable->setHorizontalHeaderLabels({QStringLiteral("过滤"), QStringLiteral("误杀期数"),
                                              QStringLiteral("误杀率"), QStringLiteral("平均杀号")});
    m_filterTable->verticalHeader()->hide();
    m_filterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_filterTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filterTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* results = new QHBoxLayout;
    results->addWidget(m_periodTable, 3);
    results->addWidget(m_filterTable, 1);
    auto* summaries = new QHBoxLayout;
    summaries->addWidget(m_summary, 1);
    auto* planSummaries = new QVBoxLayout;
    planSummaries->addWidget(m_planSummary);
    planSummaries->addWidget(m_nextBet);
    planSummaries->addStretch();
    summaries->addLayout(planSummaries, 1);

    m_chart->setMinimumHeight(170);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(conditions);
    layout->addWidget(plan);
    layout->addLayout(runRow);
    layout->addWidget(m_hindsight);
    layout->addLayout(summaries);
    auto* notes = new QHBoxLayout;
    notes->addWidget(note, 1);
    notes->addWidget(m_planNote, 1);
    layout->addLayout(notes);
    layout->addLayout(results, 1);
    layout->addWidget(m_chart, 1);

    // Loaded before the save handlers are connected, so setting the boxes here does not write the
    // values straight back.
    loadChoices();
    connect(m_positions, &ToggleGroup::clicked, this, [this] {
        saveChoices();
        showExtractionHint();
    });
    connect(m_refill, &ToggleButton::toggled, this, [this] { saveChoices(); });
    connect(m_periods, &QSpinBox::valueChanged, this, [this] { saveChoices(); });
    connect(m_multiple, &QSpinBox::valueChanged, this, [this] { saveChoices(); });
    // The loop skips the group-six box on kinds that have none.
    for (auto* box : {m_cost, m_prize, m_groupSixPrize}) {
        if (box != nullptr)
            connect(box, &QDoubleSpinBox::valueChanged, this, [this] { saveChoices(); });
    }

    // Plan controls only rework the plan; they are not stored in the settings.
    connect(m_planOn, &ToggleButton::toggled, this, [this] { recomputePlan(); });
    connect(m_planKind, &QComboBox::currentIndexChanged, this, &BacktestWindow::switchPlanKind);
    for (auto* edit : {m_planValue, m_capital})
        connect(edit, &QLineEdit::textChanged, this, [this] { recomputePlan(); });
    for (auto* box : {m_maxMultiple, m_stopAfter})
        connect(box, &QSpinBox::valueChanged, this, [this] { recomputePlan(); });

    // The worker can change the progress range while it runs, so both the range and the value go
    // to the bar.
    m_job.onProgressRange([this](int minimum, int maximum) { m_progress->setRange(minimum, maximum); });
    m_job.onProgress([this](int value) { m_progress->setValue(value); });
    resize(1180, 740);
}

// The worker owns copies of everything it reads; the job tells it to stop early.
BacktestWindow::~BacktestWindow() = default;

// Positions and prize are stored per maker kind, while periods, refill, cost and multiple share
// one key for all kinds.
void BacktestWindow::loadChoices()
{
    namespace K = SettingKeys;
    const int k = KindIndex(m_kind);
    const Settings& settings = m_services.settings;
    const auto defaults = backtest::DefaultRequest(m_kind);
    auto positions = PositionSet::parse(
        settings.get(K::BacktestPositions[k], QString::fromStdString(defaults.positions.text()))
            .toStdString());
    // A stored list that fails to parse or has the wrong count for this kind, e.g. "12" for a
    // three-star run, falls back to the default positions.
    if (!positions.ok() || positions->size() != backtest::PositionCount(m_kind))
        positions = defaults.positions;
    QStringList on;
    for (const char digit : positions->text())
        on << QString(QLatin1Char(digit));
    m_positions->setCheckedValues(on);
    m_periods->setValue(settings.get(K::BacktestPeriods, defaults.periods));
    m_refill->setChecked(settings.get(K::BacktestRefill, defaults.refill));
    m_cost->setValue(settings.get(K::BacktestCost, defaults.cost));
    m_multiple->setValue(settings.get(K::BacktestMultiple, defaults.multiple));
    m_prize->setValue(settings.get(K::BacktestPrize[k], defaults.prize));
    if (m_groupSixPrize != nullptr)
        m_groupSixPrize->setValue(settings.get(K::BacktestGroupSixPrize, defaults.groupSixPrize));
}

// Writes back what request() reads from the controls, so the settings always match the boxes on
// screen.
void BacktestWindow::saveChoices() const
{
    namespace K = SettingKeys;
    const int k = KindIndex(m_kind);
    Settings& settings = m_services.settings;
    // Positions of the wrong count are no choice to come back to.
    const auto request = this->request();
    if (request.positions.size() == backtest::PositionCount(m_kind))
        settings.set(K::BacktestPositions[k], QString::fromStdString(request.positions.text()));
    settings.set(K::BacktestPeriods, request.periods);
    settings.set(K::BacktestRefill, request.refill);
    settings.set(K::BacktestCost, request.cost);
    settings.set(K::BacktestMultiple, request.multiple);
    settings.set(K::BacktestPrize[k], request.prize);
    if (m_groupSixPrize != nullptr)
        settings.set(K::BacktestGroupSixPrize, request.groupSixPrize);
}

void BacktestWindow::setSettingsJson(const std::string& json)
{
    // Kept for the next request(), which copies it into the run.
    m_settingsJson = json;
    showExtractionHint();
}

void BacktestWindow::showExtractionHint()
{
    const QString hint = Q(backtest::ExtractionHint(request()));
    m_extractionHint->setText(hint);
    // An empty hint hides the label.
    m_extractionHint->setVisible(!hint.isEmpty());
}

backtest::BacktestRequest BacktestWindow::request() const
{
    // Starts from the kind's defaults, so any field not shown here keeps its default value.
    auto request = backtest::DefaultRequest(m_kind);
    request.settingsJson = m_settingsJson;
    const auto positions = PositionSet::parse(m_positions->checkedText().toStdString());
    // An unparsable selection becomes an empty set of size 0, which start rejects as the wrong
    // count.
    request.positions = positions.ok() ? positions.value() : PositionSet();
    request.periods = m_periods->value();
    request.refill = m_refill->isChecked();
    request.cost = m_cost->value();
    request.multiple = m_multiple->value();
    request.prize = m_prize->value();
    if (m_groupSixPrize != nullptr)
        request.groupSixPrize = m_groupSixPrize->value();
    return request;
}

QString BacktestWindow::fiveStarDbPath() const
{
    // Without a program directory in the services, the application's own directory is searched.
    return FindFiveStarDb(m_services.dataDir, m_services.programDir.isEmpty()
                                                  ? QCoreApplication::applicationDirPath()
                                                  : m_services.programDir);
}

void BacktestWindow::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_cancel->setVisible(running);
    // Export and save need a report; neither is possible during a run.
    m_export->setEnabled(!running && m_report != nullptr);
    m_saveResult->setEnabled(!running && m_report != nullptr);
    // Opening stays off during a run and while another result file is being read.
    m_openResult->setEnabled(!running && !m_resultReading.isRunning());
    if (!running)
        m_progress->hide();
}

// Checks the position count and the request before reading any history, so a bad choice costs no
// read and leaves the last result on screen.
void BacktestWindow::start()
{
    if (m_job.isRunning())
        return;
    auto request = this->request();
    const int needed = backtest::PositionCount(m_kind);
    if (request.positions.size() != needed) {
        m_services.messages.show(
            this, QStringLiteral("提示"),
            QStringLiteral("%1回测请选择 %2 个位数。").arg(KindLabel(m_kind)).arg(needed),
            MessageIcon::Information);
        return;
    }
    if (const auto problem = backtest::CheckRequest(request)) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(problem->message), MessageIcon::Information);
        return;
    }
    std::vector<HistoryDraw> history;
    try {
        // At most the longest run and its extractions: an indexed read of a few thousand rows.
        history = ReadHistoryDraws(m_services, backtest::HistoryNeeded(request));
    } catch (const std::exception& e) {
        // A failed read is reported and nothing shown is cleared.
        m_services.messages.show(this, QStringLiteral("错误"), QString::fromStdString(e.what()),
                                 MessageIcon::Error);
        return;
    }

    m_report.reset();
    m_planView = {};
    m_lastOutcome = {};
    ++m_runCount;
    // The request of this run is kept apart from the controls, so finish pairs the report with the
    // choices it was made with even if the boxes change meanwhile.
    m_runRequest = request;
    m_runHindsight = backtest::HindsightNotice(request);
    m_hindsight->hide();
    m_periodModel->setReport(nullptr, nullptr);
    m_filterTable->setRowCount(0);
    m_chart->clear();
    m_summary->setText(QStringLiteral("正在回测..."));
    // With the report cleared this hides the plan columns, the plan line and the plan summaries.
    recomputePlan();
    setRunning(true);
    m_progress->setRange(0, request.periods);
    m_progress->setValue(0);
    // Shown only if the job is still running after the delay, so a quick run never flashes the
    // bar.
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        if (m_job.isRunning())
            m_progress->show();
    });
    // Only the five-star kind uses the table file; the worker loads it through
    // SharedFiveStarTable.
    const QString tablePath = m_kind == backtest::MakerKind::FiveStar ? fiveStarDbPath() : QString();
    m_job.start(
        [request = std::move(request), history = std::move(history), tablePath](JobControl& job) {
            job.setProgressRange(0, request.periods);
            std::shared_ptr<const makers::FiveStarTable> table;
            if (!tablePath.isEmpty())
                table = SharedFiveStarTable(tablePath);
            backtest::BacktestControl control;
            control.cancel = job.cancelFlag();
            int range = request.periods;
            int periodsDone = 0;
            // A total that differs from the one last set resets the bar: a 500-period request that
            // reports 480 shows 0 to 480. periodsDone keeps the last count reported for the
            // outcome.
            control.progress = [&job, &range, &periodsDone](int done, int total) {
                periodsDone = done;
                if (total != range) {
                    range = total;
                    job.setProgressRange(0, total);
                }
                job.setProgress(done);
            };
            auto report = backtest::RunBacktest(request, history, table.get(), control);
            BacktestOutcome outcome;
            outcome.periodsDone = periodsDone;
            if (report.ok()) {
                // A cancel once the periods were under way keeps those finished.
                outcome.cancelled = report->cutShort;
                outcome.report = std::make_shared<const backtest::BacktestReport>(std::move(report).value());
            } else if (job.cancelled()) {
                outcome.cancelled = true;
            } else {
                outcome.failure = Q(report.error().message);
            }
            return outcome;
        },
        [this](std::optional<BacktestOutcome> outcome) { finish(std::move(outcome)); });
}

// The worker sees the flag before its next period and hands back how far it came.
void BacktestWindow::cancel()
{
    m_job.cancel();
}

// No outcome: the worker failed outright; the run is counted as cancelled.
void BacktestWindow::finish(std::optional<BacktestOutcome> outcome)
{
    // With no outcome the previous one is dropped in full, so no old report or failure text is
    // shown.
    if (!outcome) {
        m_lastOutcome = {};
        m_lastOutcome.cancelled = true;
    } else {
        m_lastOutcome = std::move(*outcome);
    }
    if (m_lastOutcome.report) {
        showReport(m_lastOutcome.report, m_runRequest);
    } else if (m_lastOutcome.cancelled) {
        // A cancelled run with no report shows only the cancel message, with no box.
        m_summary->setText(Q(backtest::kMessageBacktestCancelled));
    } else {
        m_summary->clear();
        m_services.messages.show(this, QStringLiteral("提示"), m_lastOutcome.failure,
                                 MessageIcon::Information);
    }
    // Called on every branch, so the buttons always return to their idle state.
    setRunning(false);
    emit backtestFinished();
}

// Used both by a finished run and by an opened result; the plan inputs are set first, since the
// period model and recomputePlan read them through m_planView.
void BacktestWindow::showReport(std::shared_ptr<const backtest::BacktestReport> report,
                                const backtest::BacktestRequest& request)
{
    m_report = std::move(report);
    m_shownRequest = request;
    // The periods at multiple 1 and their own run: the same for every plan.
    m_planView = {};
    m_planView.inputs = betting::PlanInputs(m_shownRequest, *m_report);
    const auto flat = betting::RunPlan(betting::FlatPlan(m_shownRequest.multiple), m_planView.inputs);
    // If the flat run fails, atOne stays empty.
    if (flat.ok())
        m_planView.atOne = *flat;
    m_honestText =
        betting::HonestFiguresText(betting::HonestFiguresOf(m_planView.inputs, m_shownRequest.multiple));
    m_periodModel->setReport(m_report, &m_planView);
    // The newest period is the one a player looks at first.
    m_periodTable->scrollToBottom();
    m_hindsight->setText(m_runHindsight ? Q(*m_runHindsight) : QString());
    m_hindsight->setVisible(m_runHindsight.has_value());
    QString summary = Q(backtest::SummaryText(m_report->summary)).trimmed();
    // A report cut short gets its reason above the summary.
    if (m_report->cutShort)
        summary = Q(backtest::CutShortText(*m_report)) + QLatin1Char('\n') + summary;
    m_summary->setText(summary);
    m_filterTable->setRowCount(static_cast<int>(m_report->filters.size()));
    for (int row = 0; row < m_filterTable->rowCount(); ++row) {
        // Four cells per filter; the numeric columns after the name are centred.
        const auto cells = backtest::FilterTableRow(m_report->filters[static_cast<std::size_t>(row)]);
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(Q(cells[static_cast<std::size_t>(column)]));
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            m_filterTable->setItem(row, column, item);
        }
    }
    m_chart->showReport(*m_report);
    // Reworks the chosen plan over the new inputs, so the plan figures follow the report just
    // shown.
    recomputePlan();
}

PlanChoice BacktestWindow::planChoice() const
{
    PlanChoice choice;
    choice.on = m_planOn->isChecked();
    choice.kind = static_cast<betting::PlanKind>(m_planKind->currentIndex());
    choice.values = m_planValues;
    // The edit's text overrides the stored entry for the current kind, since m_planValues only
    // takes it in when the kind switches.
    choice.value() = m_planValue->text().toStdString();
    choice.maxMultiple = m_maxMultiple->value();
    choice.stopAfter = m_stopAfter->value();
    choice.capital = m_capital->text().toStdString();
    return choice;
}

void BacktestWindow::setPlanChoice(const PlanChoice& choice)
{
    // One recomputation for the whole choice, not one per control.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_planOn),    QSignalBlocker(m_planKind),
                                       QSignalBlocker(m_planValue), QSignalBlocker(m_maxMultiple),
                                       QSignalBlocker(m_stopAfter), QSignalBlocker(m_capital)};
    m_planOn->setChecked(choice.on);
    m_planValues = choice.values;
    // Set directly, because the blocked combo box does not call switchPlanKind.
    m_planValueKind = choice.kind;
    m_planKind->setCurrentIndex(static_cast<int>(choice.kind));
    m_planValue->setText(Q(choice.value()));
    // A stored multiple above the box's maximum is clamped to that maximum.
    m_maxMultiple->setValue(
        static_cast<int>(std::min<std::int64_t>(choice.maxMultiple, m_maxMultiple->maximum())));
    m_stopAfter->setValue(choice.stopAfter);
    m_capital->setText(Q(choice.capital));
    m_planOn->update();
    showPlanValueHint();
    recomputePlan();
}

// The number typed for the kind left is kept; the kind chosen shows its own.
void BacktestWindow::switchPlanKind()
{
    // The text typed for the kind being left is kept: with "1,2,4" under one kind, switching away
    // and back shows "1,2,4" again.
    m_planValues[static_cast<std::size_t>(m_planValueKind)] = m_planValue->text().toStdString();
    m_planValueKind = static_cast<betting::PlanKind>(m_planKind->currentIndex());
    {
        // Blocked so textChanged does not recompute the plan before the hint is updated;
        // recomputePlan runs once at the end.
        const QSignalBlocker blocker(m_planValue);
        m_planValue->setText(Q(m_planValues[static_cast<std::size_t>(m_planValueKind)]));
    }
    showPlanValueHint();
    recomputePlan();
}

void BacktestWindow::showPlanValueHint()
{
    const auto kind = static_cast<betting::PlanKind>(m_planKind->currentIndex());
    m_planValueLabel->setText(PlanValueLabel(kind));
    // The accessible name is the label without its last character.
    m_planValue->setAccessibleName(PlanValueLabel(kind).chopped(1));
    m_planValue->setPlaceholderText(PlanValueExample(kind));
}

// The plan over the periods shown, on this thread: a plan over 5000 periods takes well under a
// millisecond. The table's cells and the chart's points follow; nothing is rebuilt.
void BacktestWindow::recomputePlan()
{
    // Both are cleared first, and m_plan is set again only when the run succeeds, so the two
    // always hold a plan together or neither does.
    m_planView.plan.reset();
    m_plan.reset();
    QString problem;
    const auto plan = PlanFromChoice(planChoice());
    // An unreadable plan value is said in the status label; an empty plan (switched off) and the
    // lack of a report leave no plan and no problem.
    if (!plan.ok()) {
        problem = Q(plan.error().message);
    } else if (*plan && m_report) {
        // The plan's multiples are times the 倍数 of the shown run.
        betting::BettingPlan based = **plan;
        based.baseMultiple = m_shownRequest.multiple;
        auto run = betting::RunPlan(based, m_planView.inputs);
        if (run.ok()) {
            m_planView.plan = std::move(run).value();
            m_plan = std::move(based);
        } else {
            problem = Q(run.error().message);
        }
    }
    m_planStatus->setText(problem);
    // The problem is shown only while the plan is switched on.
    m_planStatus->setVisible(!problem.isEmpty() && m_planOn->isChecked());

    const bool shown = m_planView.plan.has_value();
    m_periodTable->setColumnHidden(PeriodTableModel::MultipleColumn, !shown);
    m_periodTable->setColumnHidden(PeriodTableModel::PlanBalanceColumn, !shown);
    m_periodModel->planChanged();
    if (shown) {
        PlanLines lines;
        // The flat balances are shifted by the plan's capital, 0 when none: a capital of 100 000
        // fen with a flat balance of -500 fen is drawn at 995.00.
        const betting::Fen capital = m_plan->capital.value_or(0);
        lines.atOne.reserve(m_planView.atOne.periods.size());
        for (const auto& period : m_planView.atOne.periods)
            lines.atOne.push_back(Yuan(period.balance + capital));
        lines.plan.reserve(m_planView.plan->periods.size());
        for (const auto& period : m_planView.plan->periods)
            lines.plan.push_back(Yuan(period.balance));
        lines.bustAt = m_planView.plan->summary.bustAt;
        m_chart->showPlan(lines);
    } else {
        m_chart->showPlan(std::nullopt);
    }
    m_planSummary->setText(planSummaryText());
    m_planSummary->setVisible(shown);
    m_nextBet->setText(shown ? Q(betting::NextBetText(m_planView.plan->next)) : QString());
    m_nextBet->setVisible(shown);
    m_planNote->setVisible(shown);
}

std::optional<betting::BettingPlan> BacktestWindow::shownPlan() const
{
    // The plan counts only while a plan run is shown; otherwise there is none.
    return m_planView.plan ? m_plan : std::nullopt;
}

// The plan's summary and the plain figures beside it, as the tool prints them.
QString BacktestWindow::planSummaryText() const
{
    if (!m_planView.plan)
        return {};
    // The note that no plan changes the return per yuan stands in its own quiet line below.
    QString honest = Q(m_honestText).trimmed();
    // The note at the end of the figures is cut off, since m_planNote shows it under the
    // summaries.
    if (honest.endsWith(Q(betting::kPlanHonestNote)))
        honest = honest.chopped(Q(betting::kPlanHonestNote).size()).trimmed();
    return Q(betting::PlanSummaryText(m_planView.plan->summary, m_planView.inputs)).trimmed() +
           QLatin1Char('\n') + honest;
}

void BacktestWindow::exportCsv()
{
    if (!m_report)
        return;
    const QString suggested =
        QDir(ExportFolder(m_services.dataDir)).filePath(QStringLiteral("%1回测.csv").arg(KindLabel(m_kind)));
    const QString path = m_chooser->saveFileName(this, QStringLiteral("导出回测结果"), suggested,
                                                 QStringLiteral("CSV 文件 (*.csv)"));
    // No path, or one RefuseDatabaseFile turns down, stops the export.
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    // The settings and the summaries as comment lines, then the table.
    std::string head = backtest::SettingsText(m_shownRequest, shownPlan());
    if (m_report->cutShort)
        head += backtest::CutShortText(*m_report) + "\n";
    head += backtest::SummaryText(m_report->summary);
    if (m_planView.plan)
        head += betting::PlanSummaryText(m_planView.plan->summary, m_planView.inputs) + m_honestText;
    // The head becomes comment lines over the CSV; the plan columns are written only with a shown
    // plan.
    const std::string text =
        backtest::CommentLines(head) +
        betting::PlanCsvText(*m_report, m_planView.atOne, m_planView.plan ? &*m_planView.plan : nullptr);
    WriteFileOrSay(this, m_services.messages, path, QByteArray::fromStdString(text));
}

void BacktestWindow::saveResult()
{
    if (!m_report)
        return;
    const QString suggested = QDir(ExportFolder(m_services.dataDir))
                                  .filePath(QStringLiteral("%1回测结果.json").arg(KindLabel(m_kind)));
    const QString path = m_chooser->saveFileName(this, QStringLiteral("保存回测结果"), suggested,
                                                 QStringLiteral("回测结果 (*.json)"));
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    // The values of all plan kinds are saved, with the current edit's text taken in through
    // planChoice.
    const backtest::SavedResult result{m_shownRequest, *m_report, shownPlan(), planChoice().values};
    WriteFileOrSay(this, m_services.messages, path,
                   QByteArray::fromStdString(backtest::SaveResultJson(result)));
}

void BacktestWindow::openResult()
{
    // Refused during a run and while a file is already being read.
    if (m_job.isRunning() || m_resultReading.isRunning())
        return;
    const QString path =
        m_chooser->openFileName(this, QStringLiteral("打开回测结果"), ExportFolder(m_services.dataDir),
                                QStringLiteral("回测结果 (*.json)"));
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    // Read and checked on a worker: the read is bounded, whatever the file claims to be.
    m_openResult->setEnabled(false);
    m_resultReading.start(
        [path] {
            LoadedResult loaded;
            // Read up to kMostResultFileBytes, so a large file cannot fill memory.
            const auto text =
                ReadFileBounded(QFile::encodeName(path).toStdString(), backtest::kMostResultFileBytes);
            if (!text.ok()) {
                loaded.failure = Q(text.error().message);
                return loaded;
            }
            auto result = backtest::LoadResultJson(*text);
            if (result.ok())
                loaded.result = std::move(result).value();
            else
                loaded.failure = QStringLiteral("无法打开回测结果 %1：%2")
                                     .arg(QDir::toNativeSeparators(path), Q(result.error().message));
            return loaded;
        },
        [this](const LoadedResult& loaded) { finishOpening(loaded); });
}

void BacktestWindow::finishOpening(const LoadedResult& loaded)
{
    // Enabled again unless a backtest has started meanwhile.
    m_openResult->setEnabled(!m_job.isRunning());
    QString failure = loaded.failure;
    // A result of another maker kind is refused with the kind it belongs to.
    if (loaded.result && loaded.result->request.kind != m_kind)
        failure = QStringLiteral("这是%1做号的回测结果，请在%1做号回测中打开。")
                      .arg(KindLabel(loaded.result->request.kind));
    if (!failure.isEmpty() || !loaded.result) {
        m_services.messages.show(this, QStringLiteral("错误"), failure, MessageIcon::Error);
        // Emitted on failure as well, so anything waiting on the open always hears it end.
        emit resultOpened();
        return;
    }
    showResult(*loaded.result);
    emit resultOpened();
}

// The choices it was made with, the report as saved, and its plan, which can be changed on it.
bool BacktestWindow::showResult(const backtest::SavedResult& result)
{
    // Refused when the kind differs or a run is under way, returning false; nothing shown changes.
    if (result.request.kind != m_kind || m_job.isRunning())
        return false;
    // The controls take the saved choices and the settings store them, as if chosen by hand.
    applyRequest(result.request);
    m_runHindsight = backtest::HindsightNotice(result.request);
    m_lastOutcome = {};
    showReport(std::make_shared<const backtest::BacktestReport>(result.report), result.request);
    // After showReport, so the saved plan is run over the inputs of this report; showReport has
    // already run the old plan once.
    setPlanChoice(ChoiceFromPlan(result.plan, result.planValues));
    setRunning(false);
    return true;
}

void BacktestWindow::applyRequest(const backtest::BacktestRequest& request)
{
    QStringList on;
    for (const char digit : request.positions.text())
        on << QString(QLatin1Char(digit));
    m_positions->setCheckedValues(on);
    m_periods->setValue(request.periods);
    m_refill->setChecked(request.refill);
    m_cost->setValue(request.cost);
    m_multiple->setValue(request.multiple);
    m_prize->setValue(request.prize);
    if (m_groupSixPrize != nullptr)
        m_groupSixPrize->setValue(request.groupSixPrize);
    setSettingsJson(request.settingsJson);
    saveChoices();
}

// The plan table starts from the choices here: the bets of the newest period, cost, 倍数 and prize.
void BacktestWindow::openPlanTable()
{
    // Made on the first open only; its starting figures come from that moment, and later opens
    // show the table as it was left.
    if (!m_planTable) {
        m_planTable = new PlanTableWindow(m_services, this);
        m_planTable->setFileChooser(m_chooser);
        betting::PlanTableRequest start;
        const auto request = this->request();
        start.costPerBet = betting::FenFromYuan(request.cost);
        start.plan.baseMultiple = request.multiple;
        start.prize = betting::FenFromYuan(request.prize);
        if (m_report) {
            // From the newest period back, the first one tested gives the bets, at least 1.
            for (auto it = m_report->periods.rbegin(); it != m_report->periods.rend(); ++it) {
                if (it->tested()) {
                    start.bets = std::max<long long>(1, it->bets);
                    break;
                }
            }
        }
        // The plan chosen here, laid out step by step; the table has no capital and no 止损.
        PlanChoice choice = planChoice();
        choice.on = true;
        // A plan that fails to read or is empty leaves the flat plan at the run's multiple.
        if (auto plan = PlanFromChoice(choice); plan.ok() && plan.value()) {
            start.plan = *plan.value();
            start.plan.baseMultiple = request.multiple;
            start.plan.capital.reset();
            start.plan.stopAfter = 0;
        }
        m_planTable->setRequest(start);
    }
    m_planTable->show();
    m_planTable->raise();
    m_planTable->activateWindow();
}

void BacktestWindow::closeEvent(QCloseEvent* event)
{
    // A run still going is told to stop when the window closes.
    cancel();
    FramelessWindow::closeEvent(event);
}

std::function<void(const std::string&)> BacktestOpener(AppServices& services, QWidget* owner,
                                                       backtest::MakerKind kind)
{
    // Each opener keeps at most one window: the QPointer is nulled when the window is deleted, so
    // the next call makes a new one. services is captured by reference and must outlive the
    // opener.
    return [&services, owner, kind, window = QPointer<BacktestWindow>()](const std::string& json) mutable {
        if (!window)
            window = new BacktestWindow(services, kind, owner);
        window->setSettingsJson(json);
        window->show();
        window->raise();
        window->activateWindow();
    };
}

} // namespace qinglan::app
