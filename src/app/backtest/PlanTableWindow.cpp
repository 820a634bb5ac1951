/*
 * Lays out a betting plan step by step from typed inputs, without a back-test. Every change of a
 * control calls recompute, which turns the controls into a PlanTableRequest through request(),
 * builds the table with BuildPlanTable, keeps it in m_table and points PlanTableModel at it. The
 * model only borrows that pointer, so it is detached before m_table changes. setRequest fills the
 * controls with signals blocked and then recomputes once. Copy and export write the kept table as
 * text or as CSV, and they are disabled, with a reason, whenever there is no step to write.
 */
#include "PlanTableWindow.h"
#include "PlanChoice.h"

#include "makers/MakerPanels.h"
#include "makers/ToolLook.h"
#include "shell/AppServices.h"
#include "shell/FileDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Must match the titles in headerData and the cases in data.
constexpr int kColumns = 7;

QString ValueOf(const betting::BettingPlan& plan)
{
    // The plan's number alone: the text after the first colon of its "kind:number" form, e.g.
    // "利润率:10" gives "10".
    const QString text = Q(betting::PlanText(plan));
    const auto colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.mid(colon + 1);
}

QString Percent(double rate)
{
    // Two decimals and a percent sign: 8.5 shows as "8.50%".
    return QString::number(rate, 'f', 2) + QLatin1Char('%');
}

} // namespace

void PlanTableModel::setTable(const betting::PlanTable* table)
{
    beginResetModel();
    // The model does not own the table; recompute calls this with nullptr before replacing
    // m_table, so the view never reads a table that is gone.
    m_table = table;
    endResetModel();
}

int PlanTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_table == nullptr ? 0 : static_cast<int>(m_table->steps.size());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[kColumns] = {"期",       "倍数",     "当期投入", "累计投入",
                                                 "中奖返奖", "中奖盈利", "盈利率"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || m_table == nullptr || index.row() >= rowCount())
        return {};
    const auto& step = m_table->steps[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            // Columns follow headerData's titles in order: step, multiple, this step's cost, cost
            // so far, return on a hit, profit on a hit, rate.
            return step.step;
        case 1:
            return static_cast<qlonglong>(step.multiple);
        case 2:
            return Q(betting::YuanText(step.cost));
        case 3:
            return Q(betting::YuanText(step.total));
        case 4:
            return Q(betting::YuanText(step.ret));
        case 5:
            return Q(betting::YuanText(step.profit));
        case 6:
            return Percent(step.rate);
        default:
            return {};
        }
    }
    // Every column holds a number, so every cell is right-aligned.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

PlanTableWindow::PlanTableWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_bets(new QSpinBox), m_cost(new QDoubleSpinBox), m_multiple(new QSpinBox), m_prize(new QDoubleSpinBox),
      m_kind(new QComboBox), m_valueLabel(new QLabel), m_value(new QLineEdit), m_steps(new QSpinBox),
      m_maxMultiple(new QSpinBox), m_view(new QTableView), m_model(new PlanTableModel(this)),
      m_total(new QLabel), m_status(new QLabel), m_copy(new QPushButton(QStringLiteral("复制"))),
      m_export(new QPushButton(QStringLiteral("导出…"))), m_chooser(nullptr)
{
    // One chooser is shared by all windows and is built on the first construction; setFileChooser
    // can put another one in its place.
    static DialogFileChooser platformChooser;
    m_chooser = &platformChooser;
    setObjectName(QStringLiteral("PlanTableWindow"));
    setToolName(QStringLiteral("倍投计划表"));
    ApplyToolLook(content());

    m_bets->setObjectName(QStringLiteral("betsBox"));
    m_bets->setAccessibleName(QStringLiteral("每期注数"));
    m_bets->setRange(1, 100000);
    m_bets->setSuffix(QStringLiteral(" 注"));
    const auto money = [](QDoubleSpinBox* box, const QString& name, const QString& accessible) {
        box->setObjectName(name);
        box->setAccessibleName(accessible);
        // Two decimals, because request() turns each amount into fen with FenFromYuan and
        // setRequest divides fen by 100.
        box->setRange(0, 1000000000);
        box->setDecimals(2);
        box->setSuffix(QStringLiteral(" 元"));
    };
    money(m_cost, QStringLiteral("costBox"), QStringLiteral("每注金额"));
    money(m_prize, QStringLiteral("prizeBox"), QStringLiteral("中奖奖金"));
    // The back-test's 倍数: every step's multiple is times it.
    m_multiple->setObjectName(QStringLiteral("multipleBox"));
    m_multiple->setAccessibleName(QStringLiteral("倍数"));
    m_multiple->setRange(1, static_cast<int>(betting::kMostPlanMultiple));
    m_multiple->setSuffix(QStringLiteral(" 倍"));
    m_kind->setObjectName(QStringLiteral("planKindBox"));
    m_kind->setAccessibleName(QStringLiteral("倍投方式"));
    for (const auto name : betting::kPlanKindNames)
        m_kind->addItem(Q(name));
    m_value->setObjectName(QStringLiteral("planValueEdit"));
    m_value->setMaxLength(4000);
    m_valueLabel->setBuddy(m_value);
    m_steps->setObjectName(QStringLiteral("stepsBox"));
    m_steps->setAccessibleName(QStringLiteral("期数"));
    // The step count is capped by kMostPlanTableSteps, which bounds the work recompute does on
    // this thread.
    m_steps->setRange(1, betting::kMostPlanTableSteps);
    m_steps->setSuffix(QStringLiteral(" 期"));
    m_maxMultiple->setObjectName(QStringLiteral("maxMultipleBox"));
    m_maxMultiple->setAccessibleName(QStringLiteral("限倍"));
    // A value of 0 is shown as 不限 and passed on as a 限倍 of 0, meaning no limit.
    m_maxMultiple->setRange(0, static_cast<int>(betting::kMostPlanMultiple));
    m_maxMultiple->setSpecialValueText(QStringLiteral("不限"));

    auto* inputs = MakeToolGroup(QStringLiteral(" 计划 "), QStringLiteral("planTableInputs"));
    auto* first = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    const auto add = [](QHBoxLayout* row, const QString& text, QWidget* box) {
        auto* label = new QLabel(text);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        row->addSpacing(8);
    };
    add(first, QStringLiteral("每期注数："), m_bets);
    add(first, QStringLiteral("每注："), m_cost);
    add(first, QStringLiteral("倍数："), m_multiple);
    add(first, QStringLiteral("中奖奖金："), m_prize);
    first->addStretch();
    second->addWidget(new QLabel(QStringLiteral("方式：")));
    second->addWidget(m_kind);
    second->addWidget(m_valueLabel);
    // The number field takes the row's spare width.
    second->addWidget(m_value, 1);
    second->addSpacing(8);
    add(second, QStringLiteral("限倍："), m_maxMultiple);
    add(second, QStringLiteral("期数："), m_steps);
    auto* inputsLayout = new QVBoxLayout(inputs);
    inputsLayout->addLayout(first);
    inputsLayout->addLayout(second);

    m_view->setObjectName(QStringLiteral("planTable"));
    m_view->setAccessibleName(QStringLiteral("倍投计划表"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_total->setObjectName(QStringLiteral("totalLabel"));
    m_total->setTextFormat(Qt::PlainText);
    m_total->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("planStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // Hidden until recompute has a problem to show.
    m_status->setStyleSheet(QStringLiteral("color: rgb(210, 0, 0);"));
    m_status->hide();
    auto* note = new QLabel(Q(betting::kPlanHonestNote));
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(120, 100, 60);"));

    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_export->setObjectName(QStringLiteral("exportButton"));
    connect(m_copy, &QPushButton::clicked, this, &PlanTableWindow::copy);
    connect(m_export, &QPushButton::clicked, this, &PlanTableWindow::exportCsv);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_total, 1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_export);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(inputs);
    layout->addWidget(m_status);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    layout->addWidget(note);

    // A start a player recognises: ten bets of 2 元 for a prize of 195 元, 利润率 10 %.
    betting::PlanTableRequest start;
    // Money is in fen here: 200 is 2 元 and 19500 is 195 元, since setRequest divides by 100.
    start.bets = 10;
    start.costPerBet = 200;
    start.prize = 19500;
    start.plan.kind = betting::PlanKind::ProfitRate;
    start.steps = 10;
    // Filled before any valueChanged connection exists, so this call is the only computation of
    // the starting table.
    setRequest(start);
    connect(m_bets, &QSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_multiple, &QSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_steps, &QSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_maxMultiple, &QSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_cost, &QDoubleSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_prize, &QDoubleSpinBox::valueChanged, this, &PlanTableWindow::recompute);
    connect(m_value, &QLineEdit::textChanged, this, &PlanTableWindow::recompute);
    // A kind change first relabels the number, then replaces it with that kind's example, and then
    // recomputes.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        showValueHint();
        // A number of one kind means nothing to another: the kind's example instead.
        const auto kind = static_cast<betting::PlanKind>(m_kind->currentIndex());
        m_value->setText(kind == betting::PlanKind::Custom     ? QStringLiteral("1,2,4,8,16")
                         : kind == betting::PlanKind::Doubling ? QStringLiteral("2")
                         : kind == betting::PlanKind::Fixed    ? QStringLiteral("1")
                                                               : QStringLiteral("10"));
        recompute();
    });
    resize(640, 520);
}

void PlanTableWindow::setRequest(const betting::PlanTableRequest& request)
{
    {
        // Blocked so that filling eight controls does not run recompute eight times on a half-set
        // request; the single call at the end sees all of them.
        const QSignalBlocker b1(m_bets), b2(m_cost), b3(m_prize), b4(m_kind), b5(m_value), b6(m_steps),
            b7(m_maxMultiple), b8(m_multiple);
        // Out-of-range values are clamped into the boxes' ranges: bets of 0 show as 1, and a 限倍
        // above kMostPlanMultiple shows as that cap.
        m_bets->setValue(static_cast<int>(std::clamp<std::int64_t>(request.bets, 1, m_bets->maximum())));
        // Fen to 元: 200 shows as 2.00.
        m_cost->setValue(static_cast<double>(request.costPerBet) / 100);
        m_multiple->setValue(
            static_cast<int>(std::clamp<std::int64_t>(request.plan.baseMultiple, 1, m_multiple->maximum())));
        m_prize->setValue(static_cast<double>(request.prize) / 100);
        m_kind->setCurrentIndex(static_cast<int>(request.plan.kind));
        m_value->setText(ValueOf(request.plan));
        m_steps->setValue(request.steps);
        m_maxMultiple->setValue(
            static_cast<int>(std::min(request.plan.maxMultiple, betting::kMostPlanMultiple)));
    }
    showValueHint();
    recompute();
}

Result<betting::PlanTableRequest> PlanTableWindow::request() const
{
    // Bets, amounts and steps are taken as the boxes hold them; only the kind and its number can
    // fail, in ParsePlanText.
    betting::PlanTableRequest request;
    request.bets = m_bets->value();
    request.costPerBet = betting::FenFromYuan(m_cost->value());
    request.prize = betting::FenFromYuan(m_prize->value());
    request.steps = m_steps->value();
    // The combo's text is the kind's name from kPlanKindNames, so this is the same "kind:number"
    // text that the plan parser reads elsewhere.
    auto plan =
        betting::ParsePlanText(m_kind->currentText().toStdString() + ":" + m_value->text().toStdString());
    if (!plan.ok())
        return plan.error();
    request.plan = std::move(plan).value();
    // 限倍 and 倍数 come from their own boxes and replace whatever the parsed text set.
    request.plan.maxMultiple = m_maxMultiple->value();
    request.plan.baseMultiple = m_multiple->value();
    return request;
}

void PlanTableWindow::showValueHint()
{
    const auto kind = static_cast<betting::PlanKind>(m_kind->currentIndex());
    m_valueLabel->setText(PlanValueLabel(kind));
    // The accessible name is the label without its last character, the trailing colon.
    m_value->setAccessibleName(PlanValueLabel(kind).chopped(1));
}

// A table of at most a thousand steps: worked out on this thread at every change.
void PlanTableWindow::recompute()
{
    // Detach the model first: it holds a pointer into m_table, which the next line destroys.
    m_model->setTable(nullptr);
    m_table.reset();
    QString problem;
    const auto asked = request();
    // A bad request and a failed build end the same way: no table, and their message becomes the
    // problem.
    if (!asked.ok()) {
        problem = Q(asked.error().message);
    } else {
        auto table = betting::BuildPlanTable(*asked);
        if (table.ok())
            m_table = std::move(table).value();
        else
            problem = Q(table.error().message);
    }
    // An empty table has nothing to copy or export: the buttons say why instead.
    const bool rows = m_table && !m_table->steps.empty();
    // A table of no step says why in the status line, with no total of nothing.
    if (m_table && !rows)
        problem = Q(m_table->stopMessage);
    m_status->setText(problem);
    m_status->setVisible(!problem.isEmpty());
    QString why;
    if (!rows) {
        // With a table, its stop message says why it is empty; without one, the error from the
        // request or from the build does.
        const QString reason = m_table ? Q(m_table->stopMessage) : problem;
        why = QStringLiteral("计划表是空的，没有可导出的内容");
        if (!reason.isEmpty())
            why += QStringLiteral("：") + reason;
    }
    // Both buttons follow the same rule and carry the same tooltip, which is empty when there are
    // rows.
    for (QPushButton* button : {m_copy, m_export}) {
        button->setEnabled(rows);
        button->setToolTip(why);
    }
    if (!rows) {
        m_total->clear();
        // No rows: the model stays detached and the total is blank.
        return;
    }
    // Only now, with a non-empty table in place, does the model get it back.
    m_model->setTable(&*m_table);
    // For example, 10 steps read "10 期全部不中，共亏 X 元。", with X the table's totalIfAllMiss; a stop
    // message, if there is one, follows it.
    QString total = QStringLiteral("%1 期全部不中，共亏 %2 元。")
                        .arg(m_table->steps.size())
                        .arg(Q(betting::YuanText(m_table->totalIfAllMiss)));
    if (!m_table->stopMessage.empty())
        total += QLatin1Char(' ') + Q(m_table->stopMessage);
    m_total->setText(total);
}

void PlanTableWindow::copy()
{
    // Plain text through the false argument; export passes true for its CSV form.
    if (m_table)
        QApplication::clipboard()->setText(Q(betting::PlanTableText(*m_table, false)));
}

void PlanTableWindow::exportCsv()
{
    // Nothing is written while the controls hold an error; recompute also disables the button
    // then.
    if (!m_table)
        return;
    const QString suggested =
        QDir(ExportFolder(m_services.dataDir)).filePath(QStringLiteral("倍投计划表.csv"));
    const QString path = m_chooser->saveFileName(this, QStringLiteral("导出倍投计划表"), suggested,
                                                 QStringLiteral("CSV 文件 (*.csv)"));
    // An empty path is a cancelled dialog, and a true from RefuseDatabaseFile also stops the
    // export before anything is written.
    if (path.isEmpty() || RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    WriteFileOrSay(this, m_services.messages, path,
                   QByteArray::fromStdString(betting::PlanTableText(*m_table, true)));
}

} // namespace qinglan::app
