/*
 * Provides the shared panels and helpers that the maker windows are built from. BaseNumberPanel
 * switches a stack between per-position digit rows and a box of typed numbers. BankerPanels is a
 * QObject that builds two group boxes, which the window places, for banker digits and banker
 * groups. ResultPanel holds the result box and its buttons and calls the window back through
 * MakerHooks; it saves and exports files through QSaveFile and loads presets on a worker.
 * ComboPanel builds two- or three-digit combos from its rows, and ValueKillGroups bundles the sum,
 * road, span, size, parity and edge toggles.
 */
#include "MakerPanels.h"

#include "draws/HistoryDownloadWindow.h"
#include "makers/FourStarMaker.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"
#include "model/DigitClass.h"
#include "shell/AppServices.h"
#include "shell/SaveSteps.h"
#include "shell/WindowChrome.h"
#include "text/BoundedFile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>


namespace qinglan::app {

namespace {

// This is indexed by static_cast<int>(info.digitClass), so its order must stay in step with the
// DigitClass values.
const char* const kQuickNames[] = {"Big", "Small", "Odd", "Even", "Edge", "Middle", "Road0", "Road12"};

} // namespace

// The rows page is stack index 0 and the typed box is index 1. The two tabs switch between them,
// and every row starts fully checked.
BaseNumberPanel::BaseNumberPanel(const QStringList& rowLabels, QWidget* parent)
    : QGroupBox(QStringLiteral(" 基本号 "), parent),
      m_digitTab(MakeButton(QStringLiteral("选号"), QStringLiteral("digitBaseTab"))),
      m_typedTab(MakeButton(QStringLiteral("单式"), QStringLiteral("typedBaseTab"))), m_stack(new QStackedWidget(this)),
      m_typed(MakeTextBox(QStringLiteral("typedBase"), QStringLiteral("单式号码")))
{
    setObjectName(QStringLiteral("baseGroup"));
    // Both tabs are checkable and auto-exclusive, so checking one unchecks the other.
    for (auto* tab : {m_digitTab, m_typedTab}) {
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
    }
    m_digitTab->setChecked(true);
    m_digitTab->setAccessibleName(QStringLiteral("选号"));
    m_typedTab->setAccessibleName(QStringLiteral("单式"));

    auto* rowsPage = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsPage);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(3);
    for (int i = 0; i < rowLabels.size(); ++i) {
        QString position = rowLabels[i];
        position.chop(1); // "十位：" -> "十位"
        auto* row =
            new ToggleGroup(rowLabels[i], DigitToggles(position), 10, QStringLiteral("baseRow%1").arg(i));
        row->setAllChecked(true);
        m_rows.push_back(row);
        rowsLayout->addWidget(row);
    }
    auto* quick = new QHBoxLayout;
    quick->setSpacing(2);
    struct Quick
    {
        const char* text;
        const char* name;
        const char* digits;
    };
    // Each quick button sets every row to the same digits, so 大 checks 5 to 9 in all rows. 清 has
    // an empty digit string and so unchecks everything.
    const Quick buttons[] = {{"全", "quickAll", "0123456789"}, {"大", "quickBig", "56789"},
                             {"小", "quickSmall", "01234"},    {"奇", "quickOdd", "13579"},
                             {"偶", "quickEven", "02468"},     {"边", "quickEdge", "01789"},
                             {"中", "quickMiddle", "23456"},   {"清", "quickClear", ""}};
    for (const auto& entry : buttons) {
        auto* button = MakeButton(QString::fromUtf8(entry.text), QLatin1String(entry.name));
        button->setMaximumWidth(30);
        // Splitting on an empty string with SkipEmptyParts yields single characters, so "13579"
        // gives "1", "3", "5", "7" and "9".
        const QStringList digits = QString::fromLatin1(entry.digits).split(QString(), Qt::SkipEmptyParts);
        connect(button, &QPushButton::clicked, this, [this, digits] {
            for (auto* row : m_rows)
                row->setCheckedValues(digits);
        });
        quick->addWidget(button);
    }
    quick->addStretch();
    rowsLayout->addLayout(quick);
    rowsLayout->addStretch();

    // The order of adding fixes the indices that setTypedMode and typedMode depend on.
    m_stack->addWidget(rowsPage);
    m_stack->addWidget(m_typed);

    auto* tabs = new QHBoxLayout;
    tabs->addWidget(m_digitTab);
    tabs->addWidget(m_typedTab);
    tabs->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tabs);
    layout->addWidget(m_stack);
    connect(m_digitTab, &QPushButton::clicked, this, [this] { setTypedMode(false); });
    connect(m_typedTab, &QPushButton::clicked, this, [this] { setTypedMode(true); });
}

// Returns one string per row, in row order. A row with 1 and 3 checked gives "13".
std::vector<std::string> BaseNumberPanel::rowDigits() const
{
    std::vector<std::string> rows;
    for (const auto* row : m_rows)
        rows.push_back(row->checkedText().toStdString());
    return rows;
}

bool BaseNumberPanel::typedMode() const
{
    return m_stack->currentWidget() == m_typed;
}

// Checks the matching tab as well, so a mode set by apply() also shows on the tabs.
void BaseNumberPanel::setTypedMode(bool typed)
{
    m_stack->setCurrentIndex(typed ? 1 : 0);
    (typed ? m_typedTab : m_digitTab)->setChecked(true);
}

// nullopt means digit mode, and apply() reads the mode back from has_value().
std::optional<std::string> BaseNumberPanel::typed() const
{
    if (!typedMode())
        return std::nullopt;
    return BoxText(m_typed);
}

// Only as many rows as both sides have are set, so extra rows or extra strings are ignored. The
// typed box is emptied when there is no typed text.
void BaseNumberPanel::apply(const std::vector<std::string>& rows, const std::optional<std::string>& typed)
{
    for (std::size_t i = 0; i < rows.size() && i < m_rows.size(); ++i)
        m_rows[i]->setCheckedValues(QString::fromStdString(rows[i]).split(QString(), Qt::SkipEmptyParts));
    SetBoxText(m_typed, typed.value_or(std::string()));
    setTypedMode(typed.has_value());
}

// The group boxes are parented to parent and not to this object. The count toggles run from 0 to
// width in width + 1 columns, so width 3 gives 0 to 3 in four columns. Group counts run from 1 to
// 8.
BankerPanels::BankerPanels(int width, QWidget* parent)
    : QObject(parent),
      m_bankerGroup(MakeToolGroup(QStringLiteral(" 胆码 "), QStringLiteral("bankerGroup"), parent)),
      m_groupsGroup(
          MakeToolGroup(QStringLiteral(" 胆组(可手工输入,用空格分隔) "), QStringLiteral("groupsGroup"), parent)),
      m_digits(new ToggleGroup(QStringLiteral("胆码："), DigitToggles(QStringLiteral("胆码")), 10,
                               QStringLiteral("bankerDigits"))),
      m_counts(new ToggleGroup(QStringLiteral("中出："),
                               CountToggles(QStringLiteral("bankerCount"), 0, width, QStringLiteral("中出胆数")),
                               width + 1, QStringLiteral("bankerCounts"))),
      m_countMode(new QComboBox),
      m_groups(MakeTextBox(QStringLiteral("bankerGroups"), QStringLiteral("胆组"))),
      m_groupCounts(new ToggleGroup(QStringLiteral("中出："),
                                    CountToggles(QStringLiteral("groupCount"), 1, 8, QStringLiteral("中出胆组数")), 8,
                                    QStringLiteral("groupCounts")))
{
    m_countMode->setObjectName(QStringLiteral("countMode"));
    m_countMode->setAccessibleName(QStringLiteral("计重方式"));
    // Index 0 is Distinct and index 1 is Repeated, and settings() and apply() depend on this
    // order.
    m_countMode->addItems({Q(makers::kCountModeDistinct), Q(makers::kCountModeRepeated)});
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_counts);
    countRow->addWidget(m_countMode);
    auto* bankerLayout = new QVBoxLayout(m_bankerGroup);
    bankerLayout->addWidget(m_digits);
    bankerLayout->addLayout(countRow);

    m_groups->setFixedHeight(44);
    // "清空" sits beside the box it empties, which keeps the row of quick buttons narrow.
    auto* clear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("groupsClear"));
    // Empties the groups box and unchecks the group counts, but leaves the banker digits alone.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_groups->clear();
        m_groupCounts->setAllChecked(false);
    });
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(new QLabel(QStringLiteral("胆组：")));
    boxRow->addWidget(m_groups, 1);
    boxRow->addWidget(clear, 0, Qt::AlignTop);
    auto* quick = new QHBoxLayout;
    quick->setSpacing(2);
    // There is one button per digit class. Each click passes the current groups text and the
    // class's digits to AddBankerGroup and writes the returned text back.
    for (const auto& info : kDigitClasses) {
        auto* button = MakeButton(Q(info.name), QStringLiteral("group%1").arg(QLatin1String(
                                                    kQuickNames[static_cast<int>(info.digitClass)])));
        button->setMaximumWidth(36);
        const std::string digits(info.digits);
        connect(button, &QPushButton::clicked, this,
                [this, digits] { SetBoxText(m_groups, makers::AddBankerGroup(BoxText(m_groups), digits)); });
        quick->addWidget(button);
    }
    quick->addStretch();
    auto* groupsLayout = new QVBoxLayout(m_groupsGroup);
    groupsLayout->addLayout(boxRow);
    groupsLayout->addLayout(quick);
    groupsLayout->addWidget(m_groupCounts);
}

// Reads every banker control into one value, and apply() writes the same fields back.
makers::BankerSettings BankerPanels::settings() const
{
    makers::BankerSettings banker;
    banker.digits = m_digits->checkedText().toStdString();
    banker.counts = m_counts->checkedNumbers();
    banker.countMode =
        m_countMode->currentIndex() == 1 ? makers::CountMode::Repeated : makers::CountMode::Distinct;
    banker.groups = BoxText(m_groups);
    banker.groupCounts = m_groupCounts->checkedNumbers();
    return banker;
}

void BankerPanels::apply(const makers::BankerSettings& banker)
{
    m_digits->setCheckedValues(QString::fromStdString(banker.digits).split(QString(), Qt::SkipEmptyParts));
    m_counts->setCheckedValues(FromNumbers(banker.counts));
    m_countMode->setCurrentIndex(banker.countMode == makers::CountMode::Repeated ? 1 : 0);
    SetBoxText(m_groups, banker.groups);
    m_groupCounts->setCheckedValues(FromNumbers(banker.groupCounts));
}

// Names the window and its content and applies the tool look. The object names are what identifies
// these widgets.
void SetUpMakerWindow(FramelessWindow* window, const QString& objectName, const QString& toolName)
{
    window->setObjectName(objectName);
    window->setToolName(toolName);
    window->content()->setObjectName(QStringLiteral("makerContent"));
    ApplyToolLook(window->content());
}

// The choice part gets no stretch and the right column gets 1, so any spare width goes to the
// right column. Inside that column, above takes aboveStretch against the result's 2.
void LayOutMakerColumns(FramelessWindow* window, const QList<QLayout*>& choices, QWidget* above, int aboveStretch,
                        ResultPanel* result)
{
    // The choices in a part of their own: on a screen too small for the window they scroll, and
    // the result with its buttons stays in view.
    auto* choicePart = new QWidget;
    choicePart->setObjectName(QStringLiteral("choicePart"));
    auto* choiceColumns = new QHBoxLayout(choicePart);
    choiceColumns->setContentsMargins(0, 0, 0, 0);
    for (auto* column : choices)
        choiceColumns->addLayout(column);
    auto* right = new QVBoxLayout;
    right->addWidget(above, aboveStretch);
    right->addWidget(result, 2);
    auto* columns = new QHBoxLayout(window->content());
    columns->addWidget(choicePart);
    columns->addLayout(right, 1);
    window->setScrollingPart(choicePart);
}

namespace {
// A single chooser, built on first use, is shared by every ResultPanel.
DialogFileChooser& PlatformChooser()
{
    static DialogFileChooser chooser;
    return chooser;
}
} // namespace

// m_count is made from m_result in the body, after the box exists. m_resultReaders holds the
// buttons that read the result, which setGenerating switches off.
ResultPanel::ResultPanel(int width, const QString& presetName, MessageSink& messages, const QString& dataDir,
                         MakerHooks hooks, QWidget* parent)
    : QGroupBox(parent), m_width(width), m_presetName(presetName), m_messages(messages), m_dataDir(dataDir),
      m_hooks(std::move(hooks)), m_chooser(&PlatformChooser()),
      m_result(MakeTextBox(QStringLiteral("resultBox"), QStringLiteral("做号结果"))), m_count(nullptr),
      m_killSummary(new QLabel), m_load(nullptr)
{
    setObjectName(QStringLiteral("resultGroup"));
    m_count = MakeCountLabel(m_result, QStringLiteral("resultCount"));
    m_killSummary->setObjectName(QStringLiteral("killSummary"));
    m_killSummary->setStyleSheet(QStringLiteral("color: rgb(120, 100, 60);"));
    m_killSummary->setWordWrap(true);

    auto* generate = MakeSmallButton(QStringLiteral("开始做号"), QStringLiteral("generateButton"));
    auto* complementButton = MakeSmallButton(QStringLiteral("反集"), QStringLiteral("complementButton"));
    auto* copyButton = MakeSmallButton(QStringLiteral("复制"), QStringLiteral("copyButton"));
    auto* clear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("clearResultButton"));
    auto* save = MakeButton(QStringLiteral("保存设置…"), QStringLiteral("savePresetButton"));
    auto* load = m_load = MakeButton(QStringLiteral("载入设置…"), QStringLiteral("loadPresetButton"));
    auto* exportButton = MakeButton(QStringLiteral("导出…"), QStringLiteral("exportButton"));
    m_resultReaders = {complementButton, copyButton, exportButton};

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(generate);
    // The backtest button exists only when that hook is set, and it receives the settings JSON as
    // it stands at the click.
    if (m_hooks.backtest) {
        auto* backtest = MakeSmallButton(QStringLiteral("回测…"), QStringLiteral("backtestButton"));
        connect(backtest, &QPushButton::clicked, this, [this] { m_hooks.backtest(m_hooks.settingsJson()); });
        buttons->addWidget(backtest);
    }
    for (auto* button : {complementButton, copyButton, clear})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_count);
    auto* files = new QHBoxLayout;
    for (auto* button : {save, load, exportButton})
        files->addWidget(button);
    files->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_result, 1);
    layout->addWidget(m_killSummary);
    layout->addLayout(buttons);
    layout->addLayout(files);

    // The generate hook is called without a check, so every window must supply one.
    connect(generate, &QPushButton::clicked, this, [this] { m_hooks.generate(); });
    connect(complementButton, &QPushButton::clicked, this, &ResultPanel::complement);
    connect(copyButton, &QPushButton::clicked, this, &ResultPanel::copy);
    connect(clear, &QPushButton::clicked, this, &ResultPanel::clearResult);
    connect(save, &QPushButton::clicked, this, &ResultPanel::savePreset);
    connect(load, &QPushButton::clicked, this, &ResultPanel::loadPreset);
    connect(exportButton, &QPushButton::clicked, this, &ResultPanel::exportResult);
}

void ResultPanel::showResult(const std::string& result, const std::string& killSummary)
{
    SetBoxText(m_result, result);
    m_killSummary->setText(Q(killSummary));
}

// On failure the message is shown and the current result is kept.
void ResultPanel::showOutcome(const Result<makers::MakerOutcome>& outcome)
{
    if (!outcome.ok()) {
        m_messages.show(window(), QStringLiteral("提示"), Q(outcome.error().message), MessageIcon::Information);
        return;
    }
    showResult(outcome->result, makers::KillSummary(outcome->kills));
}

void ResultPanel::clearResult()
{
    m_result->clear();
    m_killSummary->clear();
}

// Only complement, copy and export are switched. Generate, clear, save and load stay usable.
void ResultPanel::setGenerating(bool running)
{
    for (auto* button : m_resultReaders)
        button->setEnabled(!running);
}

// Empties the result and the kill summary first, then sets the count label to 正在做号....
void ResultPanel::startGenerating()
{
    showResult(std::string(), std::string());
    m_count->setText(QStringLiteral("正在做号..."));
    setGenerating(true);
}

QString ResultPanel::presetFolder() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("presets"));
}

// A window's own complement hook replaces the generic complement, which uses the panel width.
void ResultPanel::complement()
{
    if (m_hooks.complement) {
        m_hooks.complement();
        return;
    }
    SetBoxText(m_result, makers::Complement(BoxText(m_result), m_width));
    m_killSummary->clear();
}

void ResultPanel::copy()
{
    const QString text = m_result->toPlainText();
    // Nothing to copy leaves the clipboard as it was, and says so.
    if (text.trimmed().isEmpty()) {
        m_messages.show(window(), QStringLiteral("提示"), QStringLiteral("没有可复制的投注号：做号结果是空的。"),
                        MessageIcon::Information);
        return;
    }
    // The clipboard is cleared before the new text is set.
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    m_messages.show(window(), QStringLiteral("提示"), QStringLiteral("投注号已成功复制到剪切板。"),
                    MessageIcon::Information);
}

// The steps short-circuit, so a failed open skips the write and the commit. The message joins the
// failed step's text with the native path. The function returns true only when all three steps
// succeed.
bool WriteFileOrSay(QWidget* parent, MessageSink& messages, const QString& path, const QByteArray& bytes)
{
    // Written beside the target and renamed over it: a failure never leaves half a file.
    QSaveFile file(path);
    SaveSteps step;
    if (step(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) && step(file.write(bytes) == bytes.size()) &&
        step(file.commit()))
        return true;
    messages.show(parent, QStringLiteral("错误"),
                  QStringLiteral("%1（%2）").arg(step.failure(), QDir::toNativeSeparators(path)), MessageIcon::Error);
    return false;
}

bool ResultPanel::writeFile(const QString& path, const QByteArray& bytes)
{
    return WriteFileOrSay(window(), m_messages, path, bytes);
}

void ResultPanel::savePreset()
{
    QDir().mkpath(presetFolder());
    const QString path =
        m_chooser->saveFileName(window(), QStringLiteral("保存设置"),
                                QDir(presetFolder()).filePath(m_presetName + QStringLiteral(".json")),
                                QStringLiteral("设置文件 (*.json)"));
    if (path.isEmpty() || RefuseDatabaseFile(window(), m_messages, path, m_dataDir))
        return;
    writeFile(path, QByteArray::fromStdString(m_hooks.settingsJson()));
}

void ResultPanel::loadPreset()
{
    QDir().mkpath(presetFolder());
    const QString path = m_chooser->openFileName(window(), QStringLiteral("载入设置"), presetFolder(),
                                                 QStringLiteral("设置文件 (*.json)"));
    if (path.isEmpty() || RefuseDatabaseFile(window(), m_messages, path, m_dataDir))
        return;
    // Reading and parsing run on a worker: a file of 16 MB is refused there, and the window goes
    // on answering. One file at a time; the result comes back to the panel if it still exists.
    m_load->setEnabled(false);
    // The work function captures the path and a copy of the parse function but not this. Only the
    // completion touches the panel.
    m_presetReading.start(
        [path, parse = m_hooks.parseJson] {
            // The size a file reports is no bound (a device or a pipe reports none): the read is bounded.
            const auto text = ReadFileBounded(QFile::encodeName(path).toStdString(), makers::kMaxSettingsFileBytes);
            PresetReading reading;
            if (text)
                reading.parsed = parse(*text);
            else
                reading.readError = text.error().message;
            return reading;
        },
        [this, path](const PresetReading& reading) { finishLoading(path, reading.readError, reading.parsed); });
}

// The load button is turned back on whatever the outcome, and presetLoaded is emitted in all three
// branches.
void ResultPanel::finishLoading(const QString& path, const std::optional<std::string>& readError,
                                const ParsedSettings& parsed)
{
    m_load->setEnabled(true);
    if (readError) {
        // The reading's own message names the file.
        m_messages.show(window(), QStringLiteral("错误"), QStringLiteral("无法载入设置：") + Q(*readError),
                        MessageIcon::Error);
    } else if (parsed.error) {
        m_messages.show(window(), QStringLiteral("错误"),
                        QStringLiteral("无法载入设置 %1：%2").arg(QDir::toNativeSeparators(path), Q(*parsed.error)),
                        MessageIcon::Error);
    } else {
        parsed.apply();
        // The result shown was made with the settings the file replaced.
        clearResult();
    }
    emit presetLoaded();
}

// Suggests presetName.txt in the export folder and writes the result as UTF-8 with one trailing
// newline.
void ResultPanel::exportResult()
{
    const QString path = m_chooser->saveFileName(
        window(), QStringLiteral("导出"), QDir(ExportFolder(m_dataDir)).filePath(m_presetName + QStringLiteral(".txt")),
        QStringLiteral("文本文件 (*.txt)"));
    if (path.isEmpty() || RefuseDatabaseFile(window(), m_messages, path, m_dataDir))
        return;
    writeFile(path, m_result->toPlainText().toUtf8() + '\n');
}

// The lambda is mutable so it can store the window in its QPointer. An open window is brought
// forward, and a new one is made once the old one is gone. services is held by reference.
QPushButton* MakeUpdateDrawsButton(AppServices& services, QWidget* owner)
{
    auto* button = MakeButton(QStringLiteral("更新奖号"), QStringLiteral("updateDrawsButton"));
    QObject::connect(button, &QPushButton::clicked, owner,
                     [&services, download = QPointer<HistoryDownloadWindow>()]() mutable {
                         if (!download)
                             download = new HistoryDownloadWindow(services);
                         download->show();
                         download->raise();
                         download->activateWindow();
                     });
    return button;
}

// When buttonsBelow is false the buttons join the count row. When it is true they go on a new row
// whose leading stretch pushes them right.
QGroupBox* MakeRecentGroup(const QString& caption, QPlainTextEdit* box, QLabel* count, QWidget* periods,
                           const QList<QPushButton*>& buttons, bool buttonsBelow)
{
    auto* group = MakeToolGroup(caption, QStringLiteral("recentGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addWidget(count);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("期数：")));
    row->addWidget(periods);
    layout->addLayout(row);
    if (buttonsBelow) {
        row = new QHBoxLayout;
        row->addStretch();
        layout->addLayout(row);
    }
    for (auto* button : buttons)
        row->addWidget(button);
    return group;
}

// places picks 二 for 2 and 三 otherwise, and sets the number of digit rows.
ComboPanel::ComboPanel(const QString& caption, int places, MessageSink& messages, QWidget* parent)
    : QGroupBox(caption, parent), m_messages(messages)
{
    const QString count = places == 2 ? QStringLiteral("二") : QStringLiteral("三");
    setObjectName(QStringLiteral("combosGroup"));
    setAccessibleName(caption.trimmed());
    m_box = MakeTextBox(QStringLiteral("combosBox"), count + QStringLiteral("码组合"));
    m_box->setFixedHeight(44);
    const char* const rowNames[] = {"comboFirst", "comboSecond", "comboThird"};
    for (int r = 0; r < places; ++r) {
        const QString place = QStringLiteral("第%1码").arg(r + 1);
        auto* row = new ToggleGroup(place + QStringLiteral("："), DigitToggles(place), 10,
                                    QLatin1String(rowNames[r]));
        // Each row forwards its own index, so digitClicked knows which row changed.
        connect(row, &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { digitClicked(r, digit, checked); });
        m_rows.push_back(row);
    }
    auto* clear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("combosClear"));
    auto* addButton = MakeSmallButton(QStringLiteral("添加"), QStringLiteral("comboAdd"));
    auto* reset = MakeSmallButton(QStringLiteral("清除"), QStringLiteral("comboReset"));
    connect(clear, &QPushButton::clicked, m_box, &QPlainTextEdit::clear);
    connect(addButton, &QPushButton::clicked, this, &ComboPanel::add);
    connect(reset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_rows)
            row->setAllChecked(false);
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(count + QStringLiteral(" 码：")), 0, 0);
    layout->addWidget(m_box, 0, 1);
    layout->addWidget(clear, 0, 2);
    // The rows start at grid row 1 and span two columns. 添加 and 清除 sit beside the first two rows.
    for (int r = 0; r < places; ++r)
        layout->addWidget(m_rows[static_cast<std::size_t>(r)], r + 1, 0, 1, 2);
    layout->addWidget(addButton, 1, 2);
    layout->addWidget(reset, 2, 2);
}

std::string ComboPanel::text() const
{
    return BoxText(m_box);
}

void ComboPanel::setText(const std::string& text)
{
    SetBoxText(m_box, text);
}

// Keeps only the digit just checked in its own row, and removes that digit from every other row.
// Checking digit 3 in row 0 unchecks row 0's other digits and row 1's 3, but leaves row 1's 5
// checked.
void ComboPanel::digitClicked(int row, int digit, bool checked)
{
    if (!checked)
        return;
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        auto* group = m_rows[static_cast<std::size_t>(r)];
        for (int d = 0; d <= 9; ++d) {
            if ((r == row) != (d == digit))
                group->button(d)->setChecked(false);
        }
    }
}

// Two rows use AddCombo and any other count uses the three-digit form. A refusal is shown as a 提示
// and leaves the rows as they are. A success replaces the box text and unchecks every row.
void ComboPanel::add()
{
    std::vector<std::string> digits;
    for (const auto* row : m_rows)
        digits.push_back(row->checkedText().toStdString());
    const auto added = digits.size() == 2
                           ? makers::AddCombo(text(), digits[0], digits[1])
                           : makers::AddThreeDigitCombo(text(), digits[0], digits[1], digits[2]);
    if (!added.ok()) {
        m_messages.show(window(), QStringLiteral("提示"), Q(added.error().message), MessageIcon::Information);
        return;
    }
    setText(*added);
    for (auto* row : m_rows)
        row->setAllChecked(false);
}

// Sums run from 0 to 9 × width, so width 3 gives 0 to 27. Roads always use 9 columns and spans 0
// to 9 in 10 columns, while size, parity and edge use patternColumns.
ValueKillGroups::ValueKillGroups(int width, int sumColumns, int patternColumns)
    : sums(new ToggleGroup(QString(), ValueToggles(0, 9 * width, QStringLiteral("和值")), sumColumns,
                           QStringLiteral("sums"))),
      roads(PatternToggleGroup(makers::PatternKind::Road, width, 9, QStringLiteral("roads"))),
      spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10,
                            QStringLiteral("spans"))),
      size(PatternToggleGroup(makers::PatternKind::Size, width, patternColumns, QStringLiteral("sizes"))),
      parity(
          PatternToggleGroup(makers::PatternKind::Parity, width, patternColumns, QStringLiteral("parities"))),
      edge(PatternToggleGroup(makers::PatternKind::Edge, width, patternColumns, QStringLiteral("edges")))
{
}

} // namespace qinglan::app
