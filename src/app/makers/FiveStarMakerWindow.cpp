/*
 * Builds the five-star maker window and moves its data between the controls, the settings and a
 * background job. The constructor creates every filter control and wires its buttons to the
 * extract, load and history handlers. It also registers the text boxes with m_refill, which
 * records how a box was filled, and the filter controls with m_filters, which reads and applies
 * them as settings. settings() gathers all of this into a FiveStarSettings, and generate() hands a
 * copy to a worker that reads the shared data.db table. finished() then writes the worker's
 * outcome to the result panel, while SharedFiveStarTable caches that table for the whole process
 * behind a mutex.
 */
#include "FiveStarMakerWindow.h"

#include "backtest/BacktestWindow.h"
#include "shell/DataFolder.h"
#include "FiveStarDb.h"
#include "PatternPickerWindow.h"
#include "RecentDraws.h"
#include "draws/PairHistoryWindow.h"
#include "makers/MakerSettingsJson.h"
#include "model/DrawNumber.h"
#include "model/FiveStarAttributes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace qinglan::app {

namespace {

// Tags for the shape toggles, by position: NamedGroup pairs the n-th caption with the n-th tag, so
// these eight must stay in the order of the eight shape captions passed in the constructor.
constexpr const char* kShapeTags[] = {"shangshan", "xiashan", "bulian", "rilian",
                                      "shanlian", "shilian", "wulian", "rishanlian"};
// Tags for the seven group-kind toggles, in the same order as the seven captions given to m_kinds.
constexpr const char* kKindTags[] = {"wuxingbaozhi", "zhuwu", "zhuyaoning", "zhurining",
                                     "zhushanning", "zhuluining", "zhuyaorining"};
// How far back the repeat kill looks for a draw with a result: ten days of draws.
constexpr int kLatestDrawSearch = 1200;

// One tag per repeat toggle, read at index k - 1 by RepeatGroup for k from 1 to 4.
constexpr const char* kRepeatTags[] = {"zhiluoyima", "zhiluorima", "zhiluoshanma", "zhiluoshima"};

// Builds a text toggle group whose i-th toggle shows values[i] and carries tags[i]. tags is read
// without a bound check, so it must hold at least values.size() entries.
ToggleGroup* NamedGroup(const QList<std::string>& values, const char* const* tags, int columns,
                        const QString& objectName)
{
    QList<std::string> tagList;
    for (int i = 0; i < values.size(); ++i)
        tagList.append(tags[i]);
    return new ToggleGroup(QString(), TextToggles(values, tagList, QString()), columns, objectName);
}

ToggleGroup* RepeatGroup()
{
    QList<ToggleSpec> specs;
    for (int k = 1; k <= 4; ++k) {
        const QString caption = QStringLiteral("直落%1码").arg(k);
        // For k = 2 this gives caption 直落2码, tag kRepeatTags[1] and value "2". The caption is
        // passed twice, and the value is the digit count itself as text.
        specs.append({caption, QLatin1String(kRepeatTags[k - 1]), caption, QString::number(k)});
    }
    return new ToggleGroup(QString(), specs, 4, QStringLiteral("repeatToggles"));
}

// A narrow one-line box for a period count, capped at maxLength characters. Every such box gets
// the accessible name 最近期数 and differs only by objectName.
QLineEdit* PeriodBox(const QString& text, int maxLength, const QString& objectName)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(objectName);
    box->setAccessibleName(QStringLiteral("最近期数"));
    box->setMaxLength(maxLength);
    box->setMaximumWidth(56);
    return box;
}

} // namespace

// Returns the cached table when it was loaded from the same path. Otherwise it loads the table
// while still holding the lock, so concurrent first callers wait and the file is read once.
std::shared_ptr<const makers::FiveStarTable> SharedFiveStarTable(const QString& path)
{
    // These three statics are shared by every caller on every thread, and the mutex guards the
    // other two.
    static std::mutex mutex;
    static QString loadedPath;
    static std::shared_ptr<const makers::FiveStarTable> table;
    const std::lock_guard lock(mutex);
    if (table && loadedPath == path)
        return table;
    // The table is built into a local first, so a throw leaves the previous table and path in
    // place. For example, after path A has loaded and path B fails, this returns null, and a later
    // call with A still gets A's table without rereading it.
    try {
        auto loaded = std::make_shared<makers::FiveStarTable>(FiveStarDb(path.toStdString()).table());
        // Replacing the pointer does not free the old table while a running generation still holds
        // it through its own shared_ptr.
        table = std::move(loaded);
        loadedPath = path;
    } catch (const std::exception&) {
        return nullptr;
    }
    return table;
}

FiveStarMakerWindow::FiveStarMakerWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_base(
          new BaseNumberPanel({QStringLiteral("万位："), QStringLiteral("千位："), QStringLiteral("百位："),
                               QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(5, this)),
      m_combos(new ComboPanel(QStringLiteral(" 杀三码组合 "), 3, services.messages)),
      m_sums(new ToggleGroup(QString(), ValueToggles(0, 45, QStringLiteral("和值")), 10, QStringLiteral("sums"))),
      m_spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10, QStringLiteral("spans"))),
      m_shapes(NamedGroup({"上山", "下山", "不连", "二连", "三连", "四连", "五连", "二三连"}, kShapeTags, 8,
                          QStringLiteral("fiveShapes"))),
      m_kinds(NamedGroup({"豹子", "组5", "组10", "组20", "组30", "组60", "组120"}, kKindTags, 7,
                         QStringLiteral("groupKinds"))),
      m_repeat(RepeatGroup()), m_road(MakeTextBox(QStringLiteral("roadBox"), QStringLiteral("012路"))),
      m_roadPeriods(PeriodBox(QStringLiteral("5"), 3, QStringLiteral("roadPeriods"))),
      m_recent(MakeTextBox(QStringLiteral("recentBox"), QStringLiteral("最近开出号"))),
      m_recentPeriods(PeriodBox(QStringLiteral("5000"), 5, QStringLiteral("recentPeriods"))),
      m_patterns{MakeTextBox(QStringLiteral("sizeBox"), QStringLiteral("大小")),
                 MakeTextBox(QStringLiteral("parityBox"), QStringLiteral("奇偶")),
                 MakeTextBox(QStringLiteral("edgeBox"), QStringLiteral("边中"))},
      m_patternPeriods{PeriodBox(QStringLiteral("1"), 2, QStringLiteral("sizePeriods")),
                       PeriodBox(QStringLiteral("1"), 2, QStringLiteral("parityPeriods")),
                       PeriodBox(QStringLiteral("1"), 2, QStringLiteral("edgePeriods"))},
      m_pairSums(MakeTextBox(QStringLiteral("pairSumsBox"), QStringLiteral("二码和"))),
      m_pairSumPeriods(PeriodBox(QStringLiteral("200"), 5, QStringLiteral("pairSumPeriods"))),
      m_pairDiffs(MakeTextBox(QStringLiteral("pairDiffsBox"), QStringLiteral("二码差"))),
      m_pairDiffPeriods(PeriodBox(QStringLiteral("3"), 5, QStringLiteral("pairDiffPeriods"))), m_result(nullptr),
      m_refill(new RefillRecorder(this))
{
    SetUpMakerWindow(this, QStringLiteral("FiveStarMakerWindow"), QStringLiteral("五星做号"));
    auto hooks = SettingsHooks(this, makers::FiveStarSettingsToJson, makers::FiveStarSettingsFromJson);
    // The result panel calls back into this window through these hooks, so it can only be created
    // after them; until then m_result stays null from the initializer list.
    hooks.generate = [this] { generate(); };
    hooks.backtest = BacktestOpener(services, this, backtest::MakerKind::FiveStar);
    m_result =
        new ResultPanel(5, QStringLiteral("五星做号"), services.messages, services.dataDir, std::move(hooks));

    auto* sumsClear = MakeClearButton(m_sums, QStringLiteral("sumsClear"));
    // These keys are the same ones used for the same boxes in m_filters below.
    m_refill->watch(m_road, "roadText");
    m_refill->watch(m_patterns[0], "size");
    m_refill->watch(m_patterns[1], "parity");
    m_refill->watch(m_patterns[2], "edge");
    m_refill->watch(m_recent, "recent");
    m_refill->watch(m_pairSums, "pairSums");
    m_refill->watch(m_pairDiffs, "pairDiffs");

    // A box with its period count under it and its buttons in a column beside it: 杀012路, 杀大小,
    // 杀奇偶, 杀边中, 杀二码和, 杀二码差.
    const auto boxGroup = [](const QString& caption, const QString& name, QPlainTextEdit* box, QLineEdit* periods,
                             const QList<QPushButton*>& buttons) {
        // Grid layout: the box fills row 0 across columns 0 to 2, and row 1 holds the label and
        // the period box, with column 2 stretching. The buttons stack in column 3 across both
        // rows.
        auto* group = MakeToolGroup(caption, name);
        auto* layout = new QGridLayout(group);
        box->setMinimumHeight(40);
        layout->addWidget(box, 0, 0, 1, 3);
        layout->addWidget(new QLabel(QStringLiteral("最近期数：")), 1, 0);
        layout->addWidget(periods, 1, 1);
        layout->setColumnStretch(2, 1);
        auto* side = new QVBoxLayout;
        for (auto* button : buttons)
            side->addWidget(button);
        side->addStretch();
        layout->addLayout(side, 0, 3, 2, 1);
        return group;
    };

    auto* roadExtract = MakeSmallButton(QStringLiteral("提取"), QStringLiteral("roadExtract"));
    auto* roadClear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("roadClear"));
    connect(roadExtract, &QPushButton::clicked, this,
            [this] { extractPatterns(makers::PatternKind::Road, m_road, m_roadPeriods, false); });
    connect(roadClear, &QPushButton::clicked, m_road, &QPlainTextEdit::clear);
    auto* roadGroup =
        boxGroup(QStringLiteral(" 杀012路 "), QStringLiteral("roadGroup"), m_road, m_roadPeriods, {roadExtract, roadClear});

    const makers::PatternKind kinds[] = {makers::PatternKind::Size, makers::PatternKind::Parity,
                                         makers::PatternKind::Edge};
    const QString captions[] = {QStringLiteral(" 杀大小 "), QStringLiteral(" 杀奇偶 "), QStringLiteral(" 杀边中 ")};
    const QString names[] = {QStringLiteral("size"), QStringLiteral("parity"), QStringLiteral("edge")};
    QList<QGroupBox*> patternGroups;
    // i and kind are captured by value because kinds[] is a local array that is gone once the
    // constructor returns; m_patterns is a member and stays valid.
    for (std::size_t i = 0; i < 3; ++i) {
        auto* extract = MakeSmallButton(QStringLiteral("提取"), names[i] + QStringLiteral("Extract"));
        auto* clear = MakeSmallButton(QStringLiteral("清"), names[i] + QStringLiteral("Clear"));
        connect(extract, &QPushButton::clicked, this,
                [this, i, kind = kinds[i]] { extractPatterns(kind, m_patterns[i], m_patternPeriods[i], true); });
        connect(clear, &QPushButton::clicked, m_patterns[i], &QPlainTextEdit::clear);
        // The picker lists the 32 patterns of the kind and writes the ticked ones back into the box.
        auto* pick = MakeSmallButton(QStringLiteral("选择"), names[i] + QStringLiteral("Pick"));
        // The picker receives the box's accessible name as its kind, read once here at
        // construction, together with the box to write the ticked patterns into.
        connect(pick, &QPushButton::clicked, this, [this, i, kind = m_patterns[i]->accessibleName()] {
            PatternPickerWindow::open(m_services, kind, m_patterns[i]);
        });
        patternGroups.append(boxGroup(captions[i], names[i] + QStringLiteral("Group"), m_patterns[i],
                                      m_patternPeriods[i], {extract, pick, clear}));
    }

    // Builds the 杀二码和 group when sums is true and the 杀二码差 group otherwise. boxGroup is captured
    // by reference, which only holds while the constructor runs, and both calls happen here.
    const auto pairGroup = [this, &boxGroup](bool sums) {
        const QString name = sums ? QStringLiteral("pairSums") : QStringLiteral("pairDiffs");
        auto* load = MakeSmallButton(QStringLiteral("加载"), name + QStringLiteral("Load"));
        auto* clear = MakeSmallButton(QStringLiteral("清"), name + QStringLiteral("Clear"));
        auto* history = MakeSmallButton(QStringLiteral("历史"), name + QStringLiteral("History"));
        auto* box = sums ? m_pairSums : m_pairDiffs;
        connect(load, &QPushButton::clicked, this, [this, sums] { loadPairLists(sums); });
        connect(clear, &QPushButton::clicked, box, &QPlainTextEdit::clear);
        // showType 1 opens the history of pair sums and 2 the history of pair differences.
        connect(history, &QPushButton::clicked, this, [this, sums] { openHistory(sums ? 1 : 2); });
        return boxGroup(sums ? QStringLiteral(" 杀二码和 ") : QStringLiteral(" 杀二码差 "), name + QStringLiteral("Group"),
                        box, sums ? m_pairSumPeriods : m_pairDiffPeriods, {load, clear, history});
    };
    auto* pairSumsGroup = pairGroup(true);
    auto* pairDiffsGroup = pairGroup(false);

    // 杀最近开出号(耗时).
    auto* recentExtract = MakeButton(QStringLiteral("提取号码"), QStringLiteral("recentExtract"));
    auto* recentClear = MakeButton(QStringLiteral("清空"), QStringLiteral("recentClear"));
    connect(recentExtract, &QPushButton::clicked, this, &FiveStarMakerWindow::extractRecentNumbers);
    connect(recentClear, &QPushButton::clicked, m_recent, &QPlainTextEdit::clear);
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"));
    auto* recentGroup =
        MakeRecentGroup(QStringLiteral(" 杀最近开出号(耗时) "), m_recent, recentCount, m_recentPeriods,
                        {recentExtract, recentClear, MakeUpdateDrawsButton(services, this)}, true);

    auto* shapesGroup = MakeToolGroup(QStringLiteral(" 杀形态 "), QStringLiteral("shapesGroup"));
    auto* shapesLayout = new QVBoxLayout(shapesGroup);
    shapesLayout->addWidget(m_shapes);
    shapesLayout->addWidget(m_kinds);
    shapesLayout->addWidget(m_repeat);

    auto* left = MakeColumn({m_base, m_banker->bankerGroup(), m_banker->groupsGroup(), m_combos});
    auto* middle = new QVBoxLayout;
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_sums, {sumsClear}, 44));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_spans));
    middle->addWidget(shapesGroup);
    // The six boxes two to a row: 杀012路 杀大小 / 杀奇偶 杀边中 / 杀二码和 杀二码差.
    auto* boxes = new QGridLayout;
    // Group i goes to row i / 2, column i % 2. For example, index 3, the 边中 group, lands at row 1,
    // column 1.
    const QList<QGroupBox*> boxGroups = {roadGroup,      patternGroups[0], patternGroups[1],
                                         patternGroups[2], pairSumsGroup,  pairDiffsGroup};
    for (int i = 0; i < boxGroups.size(); ++i)
        boxes->addWidget(boxGroups[i], i / 2, i % 2);
    middle->addLayout(boxes);
    middle->addStretch();
    LayOutMakerColumns(this, {left, middle}, recentGroup, 1, m_result);
    resize(1160, 820);

    // The rows of data.db are read once per run; reading them now keeps the first generation quick.
    (void)QtConcurrent::run([path = fiveStarDbPath()] { SharedFiveStarTable(path); });

    // settings() and applySettings() rely on m_filters for these thirteen controls, while the base
    // numbers, banker choices and refill entries are handled there directly.
    m_filters.add("combos", m_combos);
    m_filters.add("sums", m_sums);
    m_filters.add("spans", m_spans);
    m_filters.add("roadText", m_road);
    m_filters.add("size", m_patterns[0]);
    m_filters.add("parity", m_patterns[1]);
    m_filters.add("edge", m_patterns[2]);
    m_filters.add("recent", m_recent);
    m_filters.add("fiveShapes", m_shapes);
    m_filters.add("groupKinds", m_kinds);
    m_filters.add("repeat", m_repeat);
    m_filters.add("pairSums", m_pairSums);
    m_filters.add("pairDiffs", m_pairDiffs);
}

FiveStarMakerWindow::~FiveStarMakerWindow()
{
    // Drops a running generation so its result is never handed to this window once it is gone.
    cancel();
}

QString FiveStarMakerWindow::fiveStarDbPath() const
{
    // Falls back to the executable's folder when no program directory is configured.
    return FindFiveStarDb(m_services.dataDir, m_services.programDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                              : m_services.programDir);
}

makers::FiveStarSettings FiveStarMakerWindow::settings() const
{
    makers::FiveStarSettings s;
    // Copies as many row digit sets as s.rows holds, so rowDigits must return at least that many.
    const auto rows = m_base->rowDigits();
    for (std::size_t i = 0; i < s.rows.size(); ++i)
        s.rows[i] = rows[i];
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    m_filters.read(s);
    // The latest draw is looked up only when a repeat toggle is checked. In every other case, or
    // when no numeric draw turns up in the last kLatestDrawSearch draws, latestDraw keeps its
    // default.
    if (s.repeat != 0) {
        // The latest draw: the newest numeric one of the history, where the main window stores
        // every draw it shows. A period without a result ("——") has no digits to compare with.
        if (const auto numbers = RecentDrawNumbers(m_services, kLatestDrawSearch)) {
            if (const auto newest = makers::NewestDrawNumber(*numbers))
                s.latestDraw = *newest;
        }
    }
    // The refill entries go into the settings so a saved file can restore how each box was filled.
    s.refill = m_refill->entries();
    return s;
}

void FiveStarMakerWindow::applySettings(const makers::FiveStarSettings& s)
{
    m_base->apply({s.rows.begin(), s.rows.end()}, s.typed);
    m_banker->apply(s.banker);
    m_filters.apply(s);
    m_refill->restore(s.refill);
}

void FiveStarMakerWindow::message(const QString& text)
{
    m_services.messages.show(this, QStringLiteral("提示"), text, MessageIcon::Information);
}

void FiveStarMakerWindow::generate()
{
    if (m_job.isRunning())
        return; // one generation at a time; its result is on its way
    // The settings are read on the GUI thread before the job starts, because the worker must not
    // touch widgets.
    auto settings = this->settings();
    if (const auto error = makers::CheckBankerChoices(settings.banker)) {
        message(Q(error->message)); // the previous result stays
        return;
    }
    m_result->startGenerating();

    // A typed base sends an empty path, so the worker skips data.db and MakeFiveStar gets a null
    // table. It also gets a null table when the load fails.
    const bool typed = settings.typed.has_value();
    // The worker owns copies of the settings and the path and reaches nothing else of the window.
    // The second function passes the outcome to finished().
    m_job.start(
        [settings = std::move(settings), path = typed ? QString() : fiveStarDbPath()](JobControl& job) -> Outcome {
            std::shared_ptr<const makers::FiveStarTable> table;
            if (!path.isEmpty())
                table = SharedFiveStarTable(path);
            return makers::MakeFiveStar(settings, table.get(), job.cancelFlag());
        },
        [this](const Outcome& outcome) { finished(outcome); });
}

void FiveStarMakerWindow::finished(const Outcome& outcome)
{
    m_result->setGenerating(false);
    // A failure empties the result panel, unlike a banker error in generate(), which leaves the
    // previous result in place.
    if (!outcome.ok()) {
        m_result->showResult(std::string(), std::string());
        message(Q(outcome.error().message));
        return;
    }
    // On success the panel shows the numbers together with a summary of how many each filter
    // removed, built by KillSummary.
    m_result->showResult(outcome->result, makers::KillSummary(outcome->kills));
}

void FiveStarMakerWindow::cancel()
{
    if (m_job.isRunning()) {
        // The worker ends soon on its own; its result is not wanted any more.
        m_job.drop();
        m_result->setGenerating(false);
    }
}

void FiveStarMakerWindow::closeEvent(QCloseEvent* event)
{
    cancel();
    FramelessWindow::closeEvent(event);
}

// Accepts any whole number of zero or more, with spaces around it allowed, so " 12 " gives 12. For
// "abc" or "-3" it shows the message under the given title, puts the focus back in the box and
// returns nothing.
std::optional<int> FiveStarMakerWindow::periodCount(QLineEdit* periods, const QString& title, MessageIcon icon)
{
    bool ok = false;
    const int count = periods->text().trimmed().toInt(&ok);
    if (!ok || count < 0) {
        m_services.messages.show(this, title, QStringLiteral("请输入正确的期数。"), icon);
        periods->setFocus();
        return std::nullopt;
    }
    return count;
}

void FiveStarMakerWindow::extractPatterns(makers::PatternKind kind, QPlainTextEdit* box, QLineEdit* periods, bool emptyFirst)
{
    const auto count = periodCount(periods, QStringLiteral("错误"), MessageIcon::Error);
    if (!count)
        return;
    // The pattern boxes are emptied before the draws are read, so they stay empty if the history
    // read then yields nothing.
    if (emptyFirst)
        box->clear();
    // If the history cannot be read, the box is not filled. Otherwise the refill entry records the
    // period count with an empty position text.
    if (const auto numbers = RecentDrawNumbers(m_services, *count))
        m_refill->fill(box, makers::RecentPatterns(kind, *numbers), {*count, {}});
}

void FiveStarMakerWindow::extractRecentNumbers()
{
    const auto count = periodCount(m_recentPeriods, QStringLiteral("错误"), MessageIcon::Error);
    // Without a config database nothing happens and no message is shown.
    if (!count || !m_services.configDb)
        return;
    try {
        std::string text;
        // Joins the kept numbers with single spaces. For 01234, an entry that fails IsDrawNumber,
        // and 56789, the box gets "01234 56789".
        for (const auto& number : m_services.configDb->distinctRecentDrawNumbers(*count)) {
            if (!IsDrawNumber(number))
                continue; // a period without a numeric result
            if (!text.empty())
                text += ' ';
            text += number;
        }
        m_refill->fill(m_recent, text, {*count, {}});
    } catch (const std::exception& error) {
        message(QString::fromUtf8(error.what()));
    }
}

void FiveStarMakerWindow::loadPairLists(bool sums)
{
    auto* box = sums ? m_pairSums : m_pairDiffs;
    const auto count =
        periodCount(sums ? m_pairSumPeriods : m_pairDiffPeriods, QStringLiteral("提示"), MessageIcon::Error);
    // Both an invalid count and a missing config database end here, and only the first shows a
    // message.
    if (!count || !m_services.configDb)
        return;
    try {
        const auto numbers = m_services.configDb->recentDrawNumbers(*count);
        std::vector<std::string> lists;
        // With no draws, data.db is not opened and an empty list goes to PairListBox. When there
        // are draws, the database is opened anew here instead of using the shared table.
        if (!numbers.empty()) {
            FiveStarDb db(fiveStarDbPath().toStdString());
            lists = sums ? db.pairSumsOf(numbers) : db.pairDifferencesOf(numbers);
        }
        // Any exception from the config database or data.db skips the fill, so the box keeps its
        // text.
        m_refill->fill(box, makers::PairListBox(lists), {*count, {}});
    } catch (const std::exception& error) {
        m_services.messages.show(this, QStringLiteral("错误"), QString::fromUtf8(error.what()), MessageIcon::Error);
    }
}

void FiveStarMakerWindow::openHistory(int showType)
{
    // Only one history window stays open: the previous one is closed and, through
    // WA_DeleteOnClose, deleted, which turns the QPointer null.
    if (m_history)
        m_history->close();
    m_history = new PairHistoryWindow(m_services, showType);
    m_history->setAttribute(Qt::WA_DeleteOnClose);
    m_history->show();
}

} // namespace qinglan::app
