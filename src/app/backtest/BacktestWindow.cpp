#include "BacktestWindow.h"

#include "ProfitChart.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/MakerPanels.h"
#include "makers/MakerWidgets.h"
#include "makers/RecentDraws.h"
#include "makers/ToolLook.h"
#include "shell/AppServices.h"
#include "shell/DataFolder.h"
#include "shell/ToggleButton.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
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

const QColor kHitColour(0, 140, 0);
const QColor kMissColour(210, 0, 0);
const QColor kQuietColour(120, 100, 60);

int KindIndex(backtest::MakerKind kind)
{
    return static_cast<int>(kind);
}

QString KindLabel(backtest::MakerKind kind)
{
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

// The tested periods as the table shows them: one row a period, oldest first.
class PeriodTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(std::shared_ptr<const backtest::BacktestReport> report)
    {
        beginResetModel();
        m_report = std::move(report);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_report ? 0 : static_cast<int>(m_report->periods.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"期号", "开奖号", "注数", "结果", "误杀的过滤"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_report || index.row() >= rowCount())
            return {};
        const auto& period = m_report->periods[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return Q(period.period);
            case 1:
                return Q(period.draw);
            case 2:
                return period.tested() ? QVariant(period.bets) : QVariant(QString());
            case 3:
                return Q(backtest::OutcomeText(period.outcome));
            case 4:
                return Q(backtest::KillersText(period));
            default:
                return {};
            }
        }
        if (role == Qt::ForegroundRole && index.column() == 3) {
            if (period.outcome == backtest::PeriodOutcome::Hit)
                return kHitColour;
            if (period.outcome == backtest::PeriodOutcome::Miss)
                return kMissColour;
            return kQuietColour;
        }
        if (role == Qt::TextAlignmentRole && (index.column() == 2 || index.column() == 3))
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }

private:
    std::shared_ptr<const backtest::BacktestReport> m_report;
};

BacktestWindow::BacktestWindow(AppServices& services, backtest::MakerKind kind, QWidget* parent)
    : FramelessWindow(QStringLiteral(" %1做号回测").arg(KindLabel(kind)), Options{}, parent),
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
      m_export(new QPushButton(QStringLiteral("导出…"))), m_progress(new QProgressBar),
      m_periodModel(new PeriodTableModel(this)), m_periodTable(new QTableView), m_extractionHint(new QLabel),
      m_hindsight(new QLabel), m_summary(new QLabel), m_filterTable(new QTableWidget(0, 4)),
      m_chart(new ProfitChart), m_chooser(nullptr)
{
    static DialogFileChooser platformChooser;
    m_chooser = &platformChooser;
    setObjectName(QStringLiteral("BacktestWindow"));
    setWindowTitle(QStringLiteral("青岚%1做号回测").arg(KindLabel(kind)));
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
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_start);
    runRow->addWidget(m_cancel);
    runRow->addWidget(m_progress, 1);
    runRow->addStretch();
    runRow->addWidget(m_export);

    // The result.
    m_periodTable->setObjectName(QStringLiteral("periodTable"));
    m_periodTable->setAccessibleName(QStringLiteral("逐期结果"));
    m_periodTable->setModel(m_periodModel);
    m_periodTable->verticalHeader()->hide();
    m_periodTable->verticalHeader()->setDefaultSectionSize(m_periodTable->fontMetrics().height() + 6);
    m_periodTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_periodTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_periodTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_periodTable->horizontalHeader()->setStretchLastSection(true);
    m_periodTable->setColumnWidth(0, 90);
    m_periodTable->setColumnWidth(1, 60);
    m_periodTable->setColumnWidth(2, 64);
    m_periodTable->setColumnWidth(3, 40);

    // The table stays at its newest period while the rows and the room for them settle, until the
    // user scrolls away from it.
    QScrollBar* rows = m_periodTable->verticalScrollBar();
    connect(rows, &QScrollBar::valueChanged, this,
            [this, rows](int value) { m_followNewest = value == rows->maximum(); });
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
    results->addWidget(m_periodTable, 1);
    results->addWidget(m_filterTable, 1);

    m_chart->setMinimumHeight(200);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(conditions);
    layout->addLayout(runRow);
    layout->addWidget(m_hindsight);
    layout->addWidget(m_summary);
    layout->addWidget(note);
    layout->addLayout(results, 3);
    layout->addWidget(m_chart, 2);

    loadChoices();
    connect(m_positions, &ToggleGroup::clicked, this, [this] {
        saveChoices();
        showExtractionHint();
    });
    connect(m_refill, &ToggleButton::toggled, this, [this] { saveChoices(); });
    connect(m_periods, &QSpinBox::valueChanged, this, [this] { saveChoices(); });
    connect(m_multiple, &QSpinBox::valueChanged, this, [this] { saveChoices(); });
    for (auto* box : {m_cost, m_prize, m_groupSixPrize}) {
        if (box != nullptr)
            connect(box, &QDoubleSpinBox::valueChanged, this, [this] { saveChoices(); });
    }

    m_job.onProgressRange([this](int minimum, int maximum) { m_progress->setRange(minimum, maximum); });
    m_job.onProgress([this](int value) { m_progress->setValue(value); });
    resize(920, 700);
}

// The worker owns copies of everything it reads; the job tells it to stop early.
BacktestWindow::~BacktestWindow() = default;

void BacktestWindow::loadChoices()
{
    namespace K = SettingKeys;
    const int k = KindIndex(m_kind);
    const Settings& settings = m_services.settings;
    const auto defaults = backtest::DefaultRequest(m_kind);
    auto positions = PositionSet::parse(
        settings.get(K::BacktestPositions[k], QString::fromStdString(defaults.positions.text()))
            .toStdString());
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
    m_settingsJson = json;
    showExtractionHint();
}

void BacktestWindow::showExtractionHint()
{
    const QString hint = Q(backtest::ExtractionHint(request()));
    m_extractionHint->setText(hint);
    m_extractionHint->setVisible(!hint.isEmpty());
}

backtest::BacktestRequest BacktestWindow::request() const
{
    auto request = backtest::DefaultRequest(m_kind);
    request.settingsJson = m_settingsJson;
    const auto positions = PositionSet::parse(m_positions->checkedText().toStdString());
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
    return FindFiveStarDb(m_services.dataDir, m_services.programDir.isEmpty()
                                                  ? QCoreApplication::applicationDirPath()
                                                  : m_services.programDir);
}

void BacktestWindow::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_cancel->setVisible(running);
    m_export->setEnabled(!running && m_report != nullptr);
    if (!running)
        m_progress->hide();
}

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
        m_services.messages.show(this, QStringLiteral("错误"), QString::fromStdString(e.what()),
                                 MessageIcon::Error);
        return;
    }

    m_report.reset();
    m_lastOutcome = {};
    m_runHindsight = backtest::HindsightNotice(request);
    m_hindsight->hide();
    m_periodModel->setReport(nullptr);
    m_filterTable->setRowCount(0);
    m_chart->clear();
    m_summary->setText(QStringLiteral("正在回测..."));
    setRunning(true);
    m_progress->setRange(0, request.periods);
    m_progress->setValue(0);
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        if (m_job.isRunning())
            m_progress->show();
    });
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
            if (report.ok())
                outcome.report = std::make_shared<const backtest::BacktestReport>(std::move(report).value());
            else if (job.cancelled())
                outcome.cancelled = true;
            else
                outcome.failure = Q(report.error().message);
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
    if (!outcome) {
        m_lastOutcome = {};
        m_lastOutcome.cancelled = true;
    } else {
        m_lastOutcome = std::move(*outcome);
    }
    if (m_lastOutcome.cancelled) {
        m_summary->setText(Q(backtest::kMessageBacktestCancelled));
    } else if (m_lastOutcome.report) {
        showReport(m_lastOutcome.report);
    } else {
        m_summary->clear();
        m_services.messages.show(this, QStringLiteral("提示"), m_lastOutcome.failure,
                                 MessageIcon::Information);
    }
    setRunning(false);
    emit backtestFinished();
}

void BacktestWindow::showReport(std::shared_ptr<const backtest::BacktestReport> report)
{
    m_report = std::move(report);
    m_periodModel->setReport(m_report);
    // The newest period is the one a player looks at first.
    m_periodTable->scrollToBottom();
    m_hindsight->setText(m_runHindsight ? Q(*m_runHindsight) : QString());
    m_hindsight->setVisible(m_runHindsight.has_value());
    m_summary->setText(Q(backtest::SummaryText(m_report->summary)).trimmed());
    m_filterTable->setRowCount(static_cast<int>(m_report->filters.size()));
    for (int row = 0; row < m_filterTable->rowCount(); ++row) {
        const auto cells = backtest::FilterTableRow(m_report->filters[static_cast<std::size_t>(row)]);
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(Q(cells[static_cast<std::size_t>(column)]));
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            m_filterTable->setItem(row, column, item);
        }
    }
    m_chart->showReport(*m_report);
}

void BacktestWindow::exportCsv()
{
    if (!m_report)
        return;
    const QString suggested =
        QDir(ExportFolder(m_services.dataDir)).filePath(QStringLiteral("%1回测.csv").arg(KindLabel(m_kind)));
    const QString path =
        m_chooser->saveFileName(this, QStringLiteral("导出回测结果"), suggested, QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    WriteFileOrSay(this, m_services.messages, path, QByteArray::fromStdString(backtest::CsvText(*m_report)));
}

void BacktestWindow::closeEvent(QCloseEvent* event)
{
    cancel();
    FramelessWindow::closeEvent(event);
}

std::function<void(const std::string&)> BacktestOpener(AppServices& services, QWidget* owner,
                                                       backtest::MakerKind kind)
{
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
