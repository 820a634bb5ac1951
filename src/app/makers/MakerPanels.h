#pragma once

#include "MakerWidgets.h"
#include "makers/MakerModel.h"
#include "makers/MakerPipeline.h"
#include "model/Result.h"
#include "shell/BackgroundJob.h"
#include "shell/FileDialogs.h"
#include "shell/MessageSink.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace qinglan::app {

class FramelessWindow;
class ResultPanel;
struct AppServices;

// " 基本号 ": the two tabs (digit rows or a typed base), one digit row per position and the quick
// buttons that set every row to a digit class.
class BaseNumberPanel : public QGroupBox
{
    Q_OBJECT

public:
    // rowLabels: "十位：", "个位：" …
    explicit BaseNumberPanel(const QStringList& rowLabels, QWidget* parent = nullptr);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    ToggleGroup* row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    std::vector<std::string> rowDigits() const;
    // The typed base when the typed-base box is shown.
    std::optional<std::string> typed() const;
    bool typedMode() const;
    void setTypedMode(bool typed);
    void apply(const std::vector<std::string>& rows, const std::optional<std::string>& typed);
    QPlainTextEdit* typedBox() const { return m_typed; }

private:
    std::vector<ToggleGroup*> m_rows;
    QPushButton* m_digitTab;
    QPushButton* m_typedTab;
    QStackedWidget* m_stack;
    QPlainTextEdit* m_typed;
};

// " 胆码 " and " 胆组(可手工输入,用空格分隔) ": banker digits, their counts and count mode, banker
// groups with their quick buttons and counts.
class BankerPanels : public QObject
{
    Q_OBJECT

public:
    BankerPanels(int width, QWidget* parent);

    QGroupBox* bankerGroup() const { return m_bankerGroup; }
    QGroupBox* groupsGroup() const { return m_groupsGroup; }
    QComboBox* countMode() const { return m_countMode; }

    makers::BankerSettings settings() const;
    void apply(const makers::BankerSettings& settings);

private:
    QGroupBox* m_bankerGroup;
    QGroupBox* m_groupsGroup;
    ToggleGroup* m_digits;
    ToggleGroup* m_counts;
    QComboBox* m_countMode;
    QPlainTextEdit* m_groups;
    ToggleGroup* m_groupCounts;
};

// A settings file read off the window's thread: why it is refused, or how to apply it.
struct ParsedSettings
{
    std::optional<std::string> error;
    std::function<void()> apply; // on the window's thread only
};

// What a maker window gives the result panel: generation, and its settings as a JSON text.
struct MakerHooks
{
    std::function<void()> generate;
    std::function<std::string()> settingsJson;
    // Reads a settings file's text into the window's settings. Runs off the window's thread and
    // touches no widget: it gives the message that refuses the text, or the step that applies the
    // settings, which the result panel runs on the window's thread.
    std::function<ParsedSettings(const std::string&)> parseJson;
    // "反集" of a maker whose complement is not every number of the width; empty for that default.
    std::function<void()> complement;
    // "回测…": the back-test of the settings as "保存设置…" writes them; no button without it.
    std::function<void(const std::string& settingsJson)> backtest;
};

// Writes the file whole or not at all; a failure is an error message naming why in words
// ("写入失败：磁盘已满") and the file.
bool WriteFileOrSay(QWidget* parent, MessageSink& messages, const QString& path, const QByteArray& bytes);

// The hooks of a maker whose settings are saved as JSON: "保存设置…" writes what the window's
// settings() reads, "载入设置…" parses the file and hands it to its applySettings, or gives the
// parser's message. Generation is the window's to add.
template <class Window, class Settings>
MakerHooks SettingsHooks(Window* window, std::string (*toJson)(const Settings&),
                         Result<Settings> (*fromJson)(std::string_view))
{
    MakerHooks hooks;
    hooks.settingsJson = [window, toJson] { return toJson(window->settings()); };
    // The window is only named here; applySettings runs when the panel applies the result.
    hooks.parseJson = [window, fromJson](const std::string& text) -> ParsedSettings {
        auto loaded = fromJson(text);
        if (!loaded.ok())
            return {loaded.error().message, {}};
        return {std::nullopt, [window, settings = std::move(loaded).value()] { window->applySettings(settings); }};
    };
    return hooks;
}

// Names a maker window, titles it as every tool window is titled (FramelessWindow::setToolName)
// and gives its content the tool look.
void SetUpMakerWindow(FramelessWindow* window, const QString& objectName, const QString& toolName);

// The columns of a maker's content: its choices in columns from the left, then the column that
// takes the room left, `above` over the result panel in the proportion aboveStretch to 2. On a
// screen too small for the window the choices scroll and that column stays in view.
void LayOutMakerColumns(FramelessWindow* window, const QList<QLayout*>& choices, QWidget* above, int aboveStretch,
                        ResultPanel* result);

// The result box of every maker: count label, the quiet per-filter line, "开始做号" "反集" "复制"
// "清空", presets ("保存设置…", "载入设置…") and "导出…".
class ResultPanel : public QGroupBox
{
    Q_OBJECT

public:
    ResultPanel(int width, const QString& presetName, MessageSink& messages, const QString& dataDir,
                MakerHooks hooks, QWidget* parent = nullptr);

    QPlainTextEdit* resultBox() const { return m_result; }
    // Shows a finished generation.
    void showResult(const std::string& result, const std::string& killSummary);
    // Shows a generation's outcome; a refusal is a message, and the previous result stays.
    void showOutcome(const Result<makers::MakerOutcome>& outcome);
    // While a generation runs off the UI thread, the buttons that read or rewrite the result
    // ("反集", "复制", "导出…") wait for it.
    void setGenerating(bool running);
    // A generation has started off the UI thread: the result is emptied, the count says
    // "正在做号..." and the buttons that read the result wait.
    void startGenerating();
    void clearResult();
    void setFileChooser(FileChooser* chooser) { m_chooser = chooser; }
    QString presetFolder() const;

signals:
    // "载入设置…" has finished: the file's settings are applied, or a message says why not.
    void presetLoaded();

private:
    void complement();
    void copy();
    void savePreset();
    void loadPreset();
    void finishLoading(const QString& path, const std::optional<std::string>& readError, const ParsedSettings& parsed);
    void exportResult();
    bool writeFile(const QString& path, const QByteArray& bytes);

    int m_width;
    QString m_presetName;
    MessageSink& m_messages;
    QString m_dataDir;
    MakerHooks m_hooks;
    FileChooser* m_chooser;
    QPlainTextEdit* m_result;
    QLabel* m_count;
    QLabel* m_killSummary;
    QList<QPushButton*> m_resultReaders; // 反集, 复制, 导出…
    QPushButton* m_load;                 // waits while a file is read
    // A settings file read and parsed off the window's thread: why it could not be read, or the parse.
    struct PresetReading
    {
        std::optional<std::string> readError;
        ParsedSettings parsed;
    };
    BackgroundJob<PresetReading> m_presetReading{this};
};

// " 杀二码组合 " or " 杀三码组合 ": combinations of two or three digits, typed into the box or added
// from one row of digit toggles a place (第1码 …); a row holds one digit, and no two rows the same.
class ComboPanel : public QGroupBox
{
    Q_OBJECT

public:
    ComboPanel(const QString& caption, int places, MessageSink& messages, QWidget* parent = nullptr);

    std::string text() const;
    void setText(const std::string& text);

private:
    void digitClicked(int row, int digit, bool checked);
    void add();

    MessageSink& m_messages;
    QPlainTextEdit* m_box;
    std::vector<ToggleGroup*> m_rows;
};

// "更新奖号": opens the history download beside the maker, one window however often it is pressed;
// the maker goes on without waiting for it.
QPushButton* MakeUpdateDrawsButton(AppServices& services, QWidget* owner);

// A group of recently drawn numbers: the box, then its count and "期数：" with the period box, the
// buttons on that line too, or on one of their own below it with buttonsBelow.
QGroupBox* MakeRecentGroup(const QString& caption, QPlainTextEdit* box, QLabel* count, QWidget* periods,
                           const QList<QPushButton*>& buttons, bool buttonsBelow = false);

// The value and pattern kill groups of the two- and three-star makers: 杀和值, 杀012路, 杀跨度, 杀大小,
// 杀奇偶, 杀边中. The toggle groups live in the window's layout; this keeps them together for the
// window's filter controls.
struct ValueKillGroups
{
    ValueKillGroups(int width, int sumColumns, int patternColumns);

    ToggleGroup* sums;
    ToggleGroup* roads;
    ToggleGroup* spans;
    ToggleGroup* size;
    ToggleGroup* parity;
    ToggleGroup* edge;

    // Adds the groups to the window's filter controls, under the settings keys of the filters.
    template <class Controls> void addTo(Controls& controls) const
    {
        const std::pair<std::string_view, ToggleGroup*> groups[] = {
            {"sums", sums}, {"roads", roads}, {"spans", spans}, {"size", size}, {"parity", parity}, {"edge", edge}};
        for (const auto& [key, group] : groups)
            controls.add(key, group);
    }
};

} // namespace qinglan::app
