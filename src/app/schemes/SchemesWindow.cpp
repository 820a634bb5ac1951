/*
 * Builds the scheme window in three areas. The left area lists the server's plans for the chosen
 * play and position group, and each plan carries a name tick and a rank tick. The middle area
 * chooses tolerances and a name, then saves, changes, tests, opens and deletes schemes in the
 * config database. The right area holds the generated bets. Changing the play refills the position
 * groups and reloads the plan list, and each plan-list reply then reloads the saved list. Stale
 * network replies are dropped by a generation counter or by the test's newest ticket, and test
 * tallies are counted on a background job before reaching showTally.
 */
#include "SchemesWindow.h"

#include "schemes/SchemePlanList.h"
#include "shell/LinkLabel.h"
#include "shell/ToggleButton.h"
#include "text/TextUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qinglan::app {
namespace {

// Twips as the layout gives them, in pixels at 96 dots per inch.
constexpr int Px(int twips)
{
    // Integer division truncates: 1500 twips give 100 px, and 700 twips give 46 px rather than
    // 46.67.
    return twips / 15;
}

// Both the plan-list reply and the test reply are refused above this size, before any parsing.
constexpr qsizetype kMaxReplyBytes = static_cast<qsizetype>(kMaxSchemeReplyBytes);
// The status line is one line under the window: notes that quote a plan's number text are cut.
constexpr std::size_t kStatusChars = 160;
// Reply lines above the result are there to be read; a longer one is a hostile one.
constexpr std::size_t kReplyLineChars = 2000;

// Painted on every column of each category row, so categories stand apart from their plan rows.
const QColor kGroupBackground(255, 251, 237);
const QString kTitle = QStringLiteral("提示");

QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QLabel* Label(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Information, and any value not listed, becomes the information icon.
MessageIcon IconOf(SchemeNotice::Icon icon)
{
    switch (icon) {
    case SchemeNotice::Icon::Question: return MessageIcon::Question;
    case SchemeNotice::Icon::Error: return MessageIcon::Error;
    case SchemeNotice::Icon::Information: break;
    }
    return MessageIcon::Information;
}

// Stores each plan's mode as the enum's integer value; FromRecords reads that number back.
std::vector<SchemePlanRecord> ToRecords(const std::vector<ChosenPlan>& plans)
{
    std::vector<SchemePlanRecord> records;
    for (const auto& plan : plans)
        records.push_back(SchemePlanRecord{plan.category, plan.plan, static_cast<int>(plan.mode)});
    return records;
}

// A stored mode of 1 becomes ByRank, and every other number becomes ByName.
std::vector<ChosenPlan> FromRecords(const std::vector<SchemePlanRecord>& records)
{
    std::vector<ChosenPlan> plans;
    for (const auto& record : records)
        plans.push_back(ChosenPlan{record.category, record.plan,
                                   record.mode == 1 ? SchemePlanMode::ByRank : SchemePlanMode::ByName});
    return plans;
}

// Each CRLF pair becomes a single newline before the text goes into the result box.
QString ForDisplay(const std::string& text)
{
    return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

SchemesWindow::SchemesWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{true, true}, parent), m_services(services)
{
    setToolName(QStringLiteral("配置计划"));
    setObjectName(QStringLiteral("SchemesWindow"));
    setStyleSheet(QStringLiteral("#SchemesWindow { background: rgb(239, 222, 165); }"));
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    auto* areas = new QHBoxLayout;
    // Stretch factors 5:4:3 share the width between the plan list, the scheme controls and the
    // result.
    areas->addWidget(buildPlanArea(), 5);
    areas->addWidget(buildSchemeArea(), 4);
    areas->addWidget(buildResultArea(), 3);
    layout->addLayout(areas, 1);
    m_status = new StatusLine(content());
    m_status->setStyleSheet(QStringLiteral("color: rgb(120, 110, 90);"));
    layout->addWidget(m_status);
    resize(1200, 620);

    // The first fill happens before the play box is connected. setCurrentIndex(1) in buildPlanArea
    // also ran before the connection, so only the explicit loadPlanList below starts the first
    // fetch.
    fillPositions();
    // fillPositions blocks the position box's signals, so a play change loads the plan list once,
    // here, and not again through the position box.
    connect(m_play, &QComboBox::currentIndexChanged, this, [this] {
        fillPositions();
        loadPlanList();
    });
    connect(m_positions, &QComboBox::currentIndexChanged, this, &SchemesWindow::loadPlanList);
    loadPlanList();
}

QWidget* SchemesWindow::buildPlanArea()
{
    auto* area = new QWidget(content());
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* selectors = new QHBoxLayout;
    selectors->addWidget(Label(QStringLiteral("玩法："), QStringLiteral("playLabel"), area));
    m_play = new QComboBox(area);
    m_play->setObjectName(QStringLiteral("playBox"));
    m_play->setAccessibleName(QStringLiteral("玩法"));
    m_play->addItems({QStringLiteral("二星"), QStringLiteral("三星"), QStringLiteral("四星"), QStringLiteral("五星")});
    // The play box starts on its second entry, not on the first.
    m_play->setCurrentIndex(1);
    selectors->addWidget(m_play);
    m_positions = new QComboBox(area);
    m_positions->setObjectName(QStringLiteral("positionBox"));
    m_positions->setAccessibleName(QStringLiteral("位数"));
    selectors->addWidget(m_positions);
    auto* refresh = Button(QStringLiteral(" 刷新 "), QStringLiteral("refreshPlansButton"), area);
    connect(refresh, &QPushButton::clicked, this, &SchemesWindow::loadPlanList);
    selectors->addWidget(refresh);
    selectors->addStretch();
    layout->addLayout(selectors);

    m_plans = new QTreeWidget(area);
    m_plans->setObjectName(QStringLiteral("planList"));
    m_plans->setAccessibleName(QStringLiteral("计划列表"));
    m_plans->setColumnCount(5);
    m_plans->setHeaderLabels({QStringLiteral("计划类型"), QStringLiteral("排名"), QStringLiteral("中"),
                              QStringLiteral("挂"), QStringLiteral("当前中奖率")});
    const int widths[] = {1500, 1000, 700, 700, 800};
    for (int column = 0; column < 5; ++column)
        m_plans->setColumnWidth(column, Px(widths[column]) + (column == 0 ? m_plans->indentation() : 0));
    m_plans->setSelectionMode(QAbstractItemView::NoSelection);
    m_plans->setUniformRowHeights(true);
    // itemChanged also fires for check-box changes, which is how the one-tick-per-plan rule is
    // kept.
    connect(m_plans, &QTreeWidget::itemChanged, this, &SchemesWindow::applyTickRule);
    layout->addWidget(m_plans, 1);
    return area;
}

QWidget* SchemesWindow::buildSchemeArea()
{
    auto* area = new QWidget(content());
    area->setMinimumWidth(440);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(Label(QStringLiteral("容　　错："), QStringLiteral("toleranceLabel"), area));
    // One toggle per value from 0 to kMaxTolerance, stored at the index equal to its value; only 0
    // starts checked.
    for (int value = 0; value <= kMaxTolerance; ++value) {
        auto* button = new ToggleButton(QString::number(value), QStringLiteral("tol%1").arg(value),
                                        QStringLiteral("容错 %1").arg(value), area);
        button->setChecked(value == 0);
        m_tolerances[static_cast<std::size_t>(value)] = button;
        tolerance->addWidget(button);
    }
    tolerance->addStretch();
    layout->addLayout(tolerance);
    layout->addWidget(Label(QStringLiteral("选择多个计划，允许错几个？"), QStringLiteral("toleranceHint"), area));

    auto* naming = new QHBoxLayout;
    naming->addWidget(Label(QStringLiteral("方案名称："), QStringLiteral("nameLabel"), area));
    m_name = new QLineEdit(area);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setAccessibleName(QStringLiteral("方案名称"));
    naming->addWidget(m_name, 1);
    layout->addLayout(naming);

    auto* actions = new QHBoxLayout;
    auto* save = Button(QStringLiteral("保存方案"), QStringLiteral("saveButton"), area);
    auto* change = Button(QStringLiteral("保存修改"), QStringLiteral("saveChangesButton"), area);
    auto* test = Button(QStringLiteral("测试"), QStringLiteral("testButton"), area);
    connect(save, &QPushButton::clicked, this, &SchemesWindow::saveScheme);
    connect(change, &QPushButton::clicked, this, &SchemesWindow::saveChanges);
    connect(test, &QPushButton::clicked, this, &SchemesWindow::runTest);
    actions->addWidget(save);
    actions->addWidget(change);
    actions->addWidget(test);
    layout->addLayout(actions);

    auto* savedHeader = new QHBoxLayout;
    savedHeader->addWidget(Label(QStringLiteral("已存方案："), QStringLiteral("savedLabel"), area));
    savedHeader->addStretch();
    auto* refresh = Button(QStringLiteral("刷新"), QStringLiteral("refreshSavedButton"), area);
    auto* remove = Button(QStringLiteral("删除所选方案"), QStringLiteral("deleteButton"), area);
    connect(refresh, &QPushButton::clicked, this, &SchemesWindow::loadSavedList);
    connect(remove, &QPushButton::clicked, this, &SchemesWindow::deleteSelectedScheme);
    savedHeader->addWidget(refresh);
    savedHeader->addWidget(remove);
    layout->addLayout(savedHeader);

    // Columns: row number, name, play, position group, plan count, mode and tolerance. Only the
    // name column stretches, and openScheme and deleteSelectedScheme read the name from column 1.
    m_saved = new QTableWidget(0, 7, area);
    m_saved->setObjectName(QStringLiteral("savedList"));
    m_saved->setAccessibleName(QStringLiteral("已存方案"));
    m_saved->setHorizontalHeaderLabels({QString(), QStringLiteral("方案名称"), QStringLiteral("玩法"),
                                        QStringLiteral("位数"), QStringLiteral("数量"), QStringLiteral("方式"),
                                        QStringLiteral("容错")});
    m_saved->verticalHeader()->hide();
    m_saved->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_saved->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_saved->setSelectionMode(QAbstractItemView::SingleSelection);
    m_saved->setColumnWidth(0, Px(550));
    for (int column = 2; column <= 5; ++column)
        m_saved->setColumnWidth(column, Px(800));
    m_saved->setColumnWidth(6, Px(1000));
    m_saved->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A double-click in any column opens the scheme in that row.
    connect(m_saved, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openScheme(row); });
    layout->addWidget(m_saved, 1);
    layout->addWidget(Label(QStringLiteral("注：双击方案名称可自动生成投注号码"), QStringLiteral("savedHint"), area));
    return area;
}

QWidget* SchemesWindow::buildResultArea()
{
    auto* area = new QWidget(content());
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    m_result = new QPlainTextEdit(area);
    m_result->setObjectName(QStringLiteral("resultBox"));
    m_result->setAccessibleName(QStringLiteral("生成结果"));
    // Runs on every change of text, including clear and setPlainText, so the count always follows
    // the box.
    connect(m_result, &QPlainTextEdit::textChanged, this, &SchemesWindow::updateCount);
    layout->addWidget(m_result, 1);

    auto* under = new QHBoxLayout;
    m_count = Label(QStringLiteral("注数：0 注"), QStringLiteral("countLabel"), area);
    m_count->setStyleSheet(QStringLiteral("color: red;"));
    under->addWidget(m_count);
    under->addStretch();
    auto* copy = Button(QStringLiteral(" 复制 "), QStringLiteral("copyButton"), area);
    auto* clear = Button(QStringLiteral(" 清空 "), QStringLiteral("clearButton"), area);
    connect(copy, &QPushButton::clicked, this, &SchemesWindow::copyResult);
    // Clearing the box fires textChanged, which brings the count back to match the empty text.
    connect(clear, &QPushButton::clicked, m_result, &QPlainTextEdit::clear);
    under->addWidget(copy);
    under->addWidget(clear);
    layout->addLayout(under);

    auto* upload = new QHBoxLayout;
    upload->addStretch();
    // Uploading is done from the mobile side; the label only names the feature.
    upload->addWidget(Label(QStringLiteral("上传方案"), QStringLiteral("uploadLabel"), area));
    auto* help = MakeLink(QStringLiteral(" ？ "), Qt::blue, QStringLiteral("uploadHelpLink"), area);
    help->setAccessibleName(QStringLiteral("上传方案说明"));
    connect(help, &QLabel::linkActivated, this, [this] {
        m_services.messages.show(this, kTitle, QStringLiteral("通过电脑版上传方案后，可在手机上直接使用。"),
                                 MessageIcon::Information);
    });
    upload->addWidget(help);
    layout->addLayout(upload);
    return area;
}

void SchemesWindow::fillPositions()
{
    // Blocked so clearing and refilling do not fire currentIndexChanged and start one plan-list
    // load per step; the caller decides when to load.
    const QSignalBlocker blocker(m_positions);
    m_positions->clear();
    for (const auto& group : PositionGroupsOf(m_play->currentText().toStdString()))
        m_positions->addItem(Q(group));
    m_positions->setCurrentIndex(0);
}

void SchemesWindow::setStatus(const QString& text)
{
    // Cut to kStatusChars (160) characters, because notes can quote a plan's number text.
    m_status->setText(Q(ElideForDisplay(text.toStdString(), kStatusChars)));
}

// When no database is open, the error box is shown and null is returned; every caller returns on
// null, so that box is the only sign of the failure.
ConfigDb* SchemesWindow::store()
{
    if (!m_services.configDb)
        reportStoreError(QStringLiteral("配置数据库没有打开。"));
    return m_services.configDb.get();
}

void SchemesWindow::reportStoreError(const QString& text)
{
    m_services.messages.show(this, QStringLiteral("错误"), text, MessageIcon::Error);
}

void SchemesWindow::showNotice(const SchemeNotice& notice)
{
    m_services.messages.show(this, kTitle, Q(notice.text), IconOf(notice.icon));
}

// Clears the tree first, so nothing stale can be ticked while the fetch is on its way. Each call
// takes a new generation. If the play changes twice quickly, for example, generation 5 is
// superseded by 6, and the reply for 5 is ignored. Only the current reply clears m_listPending.
void SchemesWindow::loadPlanList()
{
    m_plans->clear();
    if (!m_services.planService) {
        loadSavedList();
        return;
    }
    const int generation = ++m_listGeneration;
    m_listPending = true;
    setStatus(QStringLiteral("正在读取计划列表..."));
    QPointer<SchemesWindow> self(this);
    m_services.planService->fetchSchemePlans(m_play->currentText(), m_positions->currentText(),
                                             [self, generation](const net::NetReply& reply) {
        if (!self || generation != self->m_listGeneration)
            return;
        self->m_listPending = false;
        if (!reply.ok) {
            self->setStatus(QStringLiteral("计划列表读取失败：") + reply.error);
        } else if (reply.body.size() > kMaxReplyBytes) {
            self->setStatus(QStringLiteral("计划列表读取失败：服务器的回复过长。"));
        } else {
            self->setStatus(QString());
            self->showPlanList(ParseSchemePlanList(reply.body.toStdString()));
        }
        // The saved schemes follow the play and position group even when the plans could not be read.
        self->loadSavedList();
    });
}

void SchemesWindow::showPlanList(const std::vector<SchemePlanCategory>& categories)
{
    // Signals are blocked so that adding items and setting their check states does not run
    // applyTickRule for each one.
    const QSignalBlocker blocker(m_plans);
    m_plans->clear();
    for (const auto& category : categories) {
        auto* group = new QTreeWidgetItem(m_plans, {Q(category.name)});
        group->setFlags(Qt::ItemIsEnabled);
        for (int column = 0; column < 5; ++column)
            group->setBackground(column, kGroupBackground);
        for (const auto& plan : category.plans) {
            auto* row = new QTreeWidgetItem(group, {Q(plan.name), QStringLiteral(" %1").arg(plan.rank), Q(plan.hits),
                                                    Q(plan.misses), Q(plan.rate)});
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Unchecked);
            row->setCheckState(1, Qt::Unchecked);
            row->setTextAlignment(2, Qt::AlignCenter);
            row->setTextAlignment(3, Qt::AlignCenter);
            row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        }
        // A category row's name spans all five columns.
        m_plans->setFirstColumnSpanned(m_plans->indexOfTopLevelItem(group), QModelIndex(), true);
    }
    m_plans->expandAll();
    // Plan names are longer than the category column was laid out for: show them whole.
    m_plans->resizeColumnToContents(0);
    // Column 0 is at least 100 px plus the indentation, and wider when the names need more room.
    m_plans->setColumnWidth(0, std::max(m_plans->columnWidth(0), Px(1500) + m_plans->indentation()));
}

// Flattens the tree in display order: each category row, carrying only its name, is followed by
// its plan rows with name, rank text and both ticks. When items is given, items[i] is the tree
// item behind rows[i], which openScheme uses to tick by index.
std::vector<SchemeListRow> SchemesWindow::readPlanRows(std::vector<QTreeWidgetItem*>* items) const
{
    std::vector<SchemeListRow> rows;
    for (int g = 0; g < m_plans->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_plans->topLevelItem(g);
        rows.push_back(SchemeListRow{true, group->text(0).toStdString(), {}, false, false});
        if (items)
            items->push_back(group);
        for (int p = 0; p < group->childCount(); ++p) {
            QTreeWidgetItem* row = group->child(p);
            rows.push_back(SchemeListRow{false, row->text(0).toStdString(), row->text(1).toStdString(),
                                         row->checkState(0) == Qt::Checked, row->checkState(1) == Qt::Checked});
            if (items)
                items->push_back(row);
        }
    }
    return rows;
}

// m_ticking stops the recursion, because setCheckState emits itemChanged again. Category rows have
// no parent and are ignored, as are columns other than 0 and 1.
void SchemesWindow::applyTickRule(QTreeWidgetItem* item, int column)
{
    // A plan is chosen by name or by rank, never both: touching one box clears the other.
    if (m_ticking || !item->parent() || (column != 0 && column != 1))
        return;
    m_ticking = true;
    // 1 - column picks the other box: column 0 clears column 1, and column 1 clears column 0.
    item->setCheckState(1 - column, Qt::Unchecked);
    m_ticking = false;
}

// Each setCheckState here also passes through applyTickRule, which only unticks the other box.
void SchemesWindow::clearTicks(bool byName, bool byRank)
{
    for (int g = 0; g < m_plans->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_plans->topLevelItem(g);
        for (int p = 0; p < group->childCount(); ++p) {
            if (byName)
                group->child(p)->setCheckState(0, Qt::Unchecked);
            if (byRank)
                group->child(p)->setCheckState(1, Qt::Unchecked);
        }
    }
}

// Returned in ascending order; an empty set means no tolerance is chosen.
std::set<int> SchemesWindow::selectedTolerances() const
{
    std::set<int> values;
    for (int value = 0; value <= kMaxTolerance; ++value) {
        if (m_tolerances[static_cast<std::size_t>(value)]->isChecked())
            values.insert(value);
    }
    return values;
}

// Emptied first, so a missing database or a failed read leaves an empty list rather than the
// previous play's schemes. Rows are numbered from 1 in column 0.
void SchemesWindow::loadSavedList()
{
    m_saved->setRowCount(0);
    ConfigDb* db = store();
    if (!db)
        return;
    std::vector<SchemeRecord> schemes;
    try {
        schemes = db->schemesFor(m_play->currentText().toStdString(), m_positions->currentText().toStdString());
    } catch (const std::exception& e) {
        reportStoreError(QString::fromStdString(e.what()));
        return;
    }
    m_saved->setRowCount(static_cast<int>(schemes.size()));
    for (int row = 0; row < static_cast<int>(schemes.size()); ++row) {
        const auto& scheme = schemes[static_cast<std::size_t>(row)];
        const QStringList cells = {QString::number(row + 1), Q(scheme.name),          Q(scheme.play),
                                   Q(scheme.positions),      QString::number(scheme.planCount), Q(scheme.mode),
                                   Q(scheme.tolerance)};
        for (int column = 0; column < cells.size(); ++column)
            m_saved->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// Checks the name, the number of ticked plans and the tolerances before touching the database.
// createScheme returning false means the scheme already exists, and that is reported as a notice
// rather than an error.
void SchemesWindow::saveScheme()
{
    const auto chosen = CollectChosenPlans(readPlanRows());
    const auto tolerances = selectedTolerances();
    const std::string name = m_name->text().toStdString();
    if (const auto notice = CheckNewScheme(name, static_cast<int>(chosen.size()), tolerances)) {
        showNotice(*notice);
        return;
    }
    ConfigDb* db = store();
    if (!db)
        return;
    try {
        const SchemeRecord scheme{0, name, m_play->currentText().toStdString(), m_positions->currentText().toStdString(),
                                  {}, 0, ToleranceText(tolerances)};
        if (!db->createScheme(scheme, ToRecords(chosen))) {
            showNotice(SchemeExistsNotice(name));
            return;
        }
    } catch (const std::exception& e) {
        reportStoreError(QString::fromStdString(e.what()));
        return;
    }
    afterSave();
}

// The scheme must already exist, and its stored play and position group must fit the current ones.
// Only its plans are rewritten; the tolerance buttons are not read here.
void SchemesWindow::saveChanges()
{
    const auto chosen = CollectChosenPlans(readPlanRows());
    const std::string name = m_name->text().toStdString();
    if (const auto notice = CheckSchemeChanges(name, static_cast<int>(chosen.size()))) {
        showNotice(*notice);
        return;
    }
    ConfigDb* db = store();
    if (!db)
        return;
    try {
        const auto scheme = db->schemeNamed(name);
        if (!scheme) {
            showNotice(NoSuchSchemeNotice(name));
            return;
        }
        if (const auto notice = CheckChangesFitScheme(name, scheme->play, scheme->positions,
                                                      m_play->currentText().toStdString(),
                                                      m_positions->currentText().toStdString())) {
            showNotice(*notice);
            return;
        }
        if (!db->updateSchemePlans(scheme->name, ToRecords(chosen))) {
            showNotice(NoSuchSchemeNotice(name));
            return;
        }
    } catch (const std::exception& e) {
        reportStoreError(QString::fromStdString(e.what()));
        return;
    }
    afterSave();
}

// The list is reloaded before the notice, so the saved scheme is already listed when the user
// reads the message.
void SchemesWindow::afterSave()
{
    m_name->clear();
    // Both ticks go: the list is ready for the next scheme.
    clearTicks(true, true);
    // The message sends the user to the saved list: the scheme is there already.
    loadSavedList();
    showNotice(SchemeSavedNotice());
}

// Ticks are cleared before the database check, so even a failed open leaves no old ticks behind.
// The stored tolerance text sets every tolerance button, and the scheme's plans are matched
// against the plan list now shown for the current play and group.
void SchemesWindow::openScheme(int savedRow)
{
    const QTableWidgetItem* cell = m_saved->item(savedRow, 1);
    if (!cell)
        return;
    const QString name = cell->text();
    clearTicks(true, true);
    ConfigDb* db = store();
    if (!db)
        return;
    std::optional<OpenedScheme> scheme;
    try {
        scheme = db->openScheme(name.toStdString());
    } catch (const std::exception& e) {
        reportStoreError(QString::fromStdString(e.what()));
        return;
    }
    if (!scheme) {
        setStatus(QStringLiteral("方案[%1]已不存在，请刷新已存方案。").arg(name));
        return;
    }
    const auto tolerances = ParseToleranceText(scheme->tolerance);
    for (int value = 0; value <= kMaxTolerance; ++value)
        m_tolerances[static_cast<std::size_t>(value)]->setChecked(tolerances.contains(value));
    m_name->setText(name);
    std::vector<QTreeWidgetItem*> items;
    const auto rows = readPlanRows(&items);
    for (const auto& tick : TicksForScheme(rows, FromRecords(scheme->plans)))
        items[tick.row]->setCheckState(tick.mode == SchemePlanMode::ByName ? 0 : 1, Qt::Checked);
    // Tests at once, so a double-click fills the result box as the hint under the saved list says.
    runTest();
}

// Uses the name from the first selected row's name column and asks for confirmation before
// deleting. The id is looked up by that name, and the delete is given both the id and the name.
void SchemesWindow::deleteSelectedScheme()
{
    const auto selected = m_saved->selectionModel()->selectedRows();
    const QTableWidgetItem* cell = selected.isEmpty() ? nullptr : m_saved->item(selected.first().row(), 1);
    if (!cell) {
        m_services.messages.show(this, kTitle, QStringLiteral("请选择要删除的方案。"), MessageIcon::Error);
        return;
    }
    const QString name = cell->text();
    if (!m_services.messages.ask(this, QStringLiteral("删除"),
                                 QStringLiteral("确定要删除当前方案吗？\n\n当前方案：") + name, MessageIcon::Question))
        return;
    ConfigDb* db = store();
    if (!db)
        return;
    try {
        if (const auto id = db->schemeId(name.toStdString()))
            db->deleteScheme(*id, name.toStdString());
    } catch (const std::exception& e) {
        reportStoreError(QString::fromStdString(e.what()));
        return;
    }
    loadSavedList();
    m_services.messages.show(this, QStringLiteral("删除"), QStringLiteral("删除完毕。"), MessageIcon::Information);
}

// Each call takes a new ticket from m_test, and a reply or tally for an older ticket is dropped.
// The tolerances and the plan count are captured when the test is asked for, so changes made while
// it runs do not affect its tally.
void SchemesWindow::runTest()
{
    const auto chosen = CollectChosenPlans(readPlanRows());
    if (chosen.empty()) {
        // A test still on its way is dropped too: its plans are no longer ticked.
        m_test.drop();
        m_testPending = false;
        setStatus(Q(kNoPlanTickedForTest));
        return;
    }
    if (!m_services.planService)
        return;
    const int chosenPlans = static_cast<int>(chosen.size());
    const std::string message =
        SchemeMessage(m_play->currentText().toStdString(), m_positions->currentText().toStdString(), chosen);
    const auto tolerances = selectedTolerances();
    const auto test = m_test.ask();
    m_testPending = true;
    setStatus(QStringLiteral("正在读取计划的当前号码..."));
    QPointer<SchemesWindow> self(this);
    m_services.planService->fetchSchemeProposals(Q(message), [self, test, tolerances,
                                                              chosenPlans](const net::NetReply& reply) {
        if (!self || !self->m_test.isNewest(test))
            return;
        // A failed or oversized reply leaves the result box as it was and ends the pending state.
        if (!reply.ok || reply.body.size() > kMaxReplyBytes) {
            // The result keeps its text; the failure is said quietly under it.
            self->m_testPending = false;
            self->setStatus(QStringLiteral("测试失败：") +
                            (reply.ok ? QStringLiteral("服务器的回复过长。") : reply.error));
            return;
        }
        self->setStatus(QStringLiteral("正在计算..."));
        // Five-star proposals expand to tens of thousands of bets each: counted off the window's thread.
        self->m_test.run(
            test,
            [tolerances, chosenPlans, body = reply.body.toStdString()] {
                return std::make_shared<const Result<SchemeTally>>(TallySchemeReply(body, tolerances, chosenPlans));
            },
            [self](const std::shared_ptr<const Result<SchemeTally>>& tally) { self->showTally(*tally); });
    });
}

// Ends the pending state on both outcomes. On success, the tally may switch tolerance 0 on, its
// text replaces the result with lines capped at kReplyLineChars (2000), and its notes are joined
// with spaces on the status line.
void SchemesWindow::showTally(const Result<SchemeTally>& outcome)
{
    m_testPending = false;
    if (!outcome) {
        // Like a failed request: the result keeps its text.
        setStatus(QStringLiteral("测试失败：") + Q(outcome.error().message));
        return;
    }
    const SchemeTally& tally = *outcome;
    if (tally.switchedZeroOn)
        m_tolerances[0]->setChecked(true);
    m_result->setPlainText(ForDisplay(tally.displayText(kReplyLineChars)));
    QStringList notes;
    for (const auto& note : tally.notes)
        notes << Q(note);
    setStatus(notes.join(QLatin1Char(' ')));
}

void SchemesWindow::updateCount()
{
    m_count->setText(Q(ResultCountText(m_result->toPlainText().toStdString())));
}

// Only the last line of the result is copied; when there is none, nothing is copied and no message
// is shown.
void SchemesWindow::copyResult()
{
    const QString line = Q(LastResultLine(m_result->toPlainText().toStdString()));
    if (line.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(line);
    m_services.messages.show(this, kTitle, QStringLiteral("投注号已成功复制到剪切板。"), MessageIcon::Information);
}

} // namespace qinglan::app
