#pragma once

#include "ToolLook.h"
#include "makers/MakerTests.h"
#include "shell/ToggleButton.h"

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <set>
#include <string>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qinglan::app {

// A push button of a maker window, named for tests.
QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent = nullptr);
// A push button no wider than its text needs, for the short commands beside a box or a row of
// toggles ("清", "添加", "提取"…), where the style's usual least width would widen the window.
QPushButton* MakeSmallButton(const QString& text, const QString& objectName, QWidget* parent = nullptr);

// One toggle of a group: what it shows, its tag (object name), its accessible name, its value.
struct ToggleSpec
{
    QString caption;
    QString tag;
    QString accessibleName;
    QString value;
};

// A row (or grid) of toggles with an optional label in front. Values of the toggles that are on
// come back in toggle order.
class ToggleGroup : public QWidget
{
    Q_OBJECT

public:
    ToggleGroup(const QString& label, const QList<ToggleSpec>& specs, int columns, const QString& objectName,
                QWidget* parent = nullptr);

    const QList<ToggleButton*>& buttons() const { return m_buttons; }
    ToggleButton* button(int index) const { return m_buttons.at(index); }
    ToggleButton* buttonFor(const QString& value) const;
    QStringList checkedValues() const;
    QString checkedText() const { return checkedValues().join(QString()); } // digits of a digit row
    std::set<int> checkedNumbers() const;
    int checkedCount() const;
    // Sets exactly these values on (no click signals).
    void setCheckedValues(const QStringList& values);
    void setAllChecked(bool on);

signals:
    // A user's click turned a toggle over.
    void clicked(int index, bool checked);

private:
    QList<ToggleButton*> m_buttons;
};

// A "清" button that turns every toggle of the group off.
QPushButton* MakeClearButton(ToggleGroup* group, const QString& objectName);

// Toggle specs of the usual kinds.
QList<ToggleSpec> DigitToggles(const QString& accessiblePrefix);
QList<ToggleSpec> CountToggles(const QString& tagPrefix, int from, int to, const QString& accessiblePrefix);
QList<ToggleSpec> ValueToggles(int from, int to, const QString& accessiblePrefix); // tags x00 …
QList<ToggleSpec> TextToggles(const QList<std::string>& values, const QList<std::string>& tags,
                              const QString& accessiblePrefix);
QList<ToggleSpec> PositionToggles(); // 万 千 百 十 个, tags wan qian bai shi ge, values 1-5
// The five position toggles added to a row, 百 十 个 on: the positions the statistics and the check
// of a list read at first.
QList<ToggleButton*> AddLastThreePositionToggles(QBoxLayout* row);

// The pattern toggles of a kind (012路, 大小, 奇偶, 边中) for a bet width, in toggle order.
ToggleGroup* PatternToggleGroup(makers::PatternKind kind, int width, int columns, const QString& objectName);

// A group frame around a toggle group, with its small buttons ("全", "清") beside it.
QGroupBox* WrapInGroup(const QString& caption, const QString& objectName, QWidget* content,
                       const QList<QPushButton*>& buttons = {}, int buttonWidth = 30);

// A column of a maker window: the widgets one under the other from the top.
QVBoxLayout* MakeColumn(const QList<QWidget*>& widgets);

// A count label that follows its box: CountBets of the text on every change.
QLabel* MakeCountLabel(QPlainTextEdit* box, const QString& objectName, bool trimFirst = true);

// A drop-down list named for tests and screen readers.
QComboBox* MakeList(const QString& objectName, const QString& accessibleName);

// A multi-line text box of the makers.
QPlainTextEdit* MakeTextBox(const QString& objectName, const QString& accessibleName,
                            QWidget* parent = nullptr);

// The text of a box as core text, and back.
std::string BoxText(const QPlainTextEdit* box);
void SetBoxText(QPlainTextEdit* box, const std::string& text);

// "开始做号"-style choices that are numbers 0-9.
std::set<int> ToNumbers(const QStringList& values);
QStringList FromNumbers(const std::set<int>& numbers);
std::vector<std::string> ToTexts(const QStringList& values);
QStringList FromTexts(const std::vector<std::string>& texts);

} // namespace qinglan::app
