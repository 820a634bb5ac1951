/*
 * Builds the widgets the maker windows share: buttons kept out of Enter and click focus, toggle
 * groups laid out in a grid, spec lists for digit, count, value, text, position and pattern
 * toggles, group and column wrappers, a count label bound to its box, and conversions between Qt
 * text and std text. A ToggleGroup is built from a list of ToggleSpec, and each toggle keeps its
 * spec's value as its "value" property. Every lookup, read and set of the group goes through that
 * property, so the value, not the caption, is what settings and filters see.
 */
#include "MakerWidgets.h"

#include <QBoxLayout>

#include "makers/MakerTests.h"
#include "model/BetText.h"
#include "shell/AppServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qinglan::app {

QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Not auto-default, so focusing the button in a dialog does not make Enter press it; TabFocus
    // means a mouse click leaves keyboard focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QPushButton* MakeSmallButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = MakeButton(text, objectName, parent);
    // Text width plus 18 for the frame, never under 30: an advance of 20 gives 38, an advance of 5
    // gives 30.
    button->setMaximumWidth(std::max(30, button->fontMetrics().horizontalAdvance(text) + 18));
    return button;
}

ToggleGroup::ToggleGroup(const QString& label, const QList<ToggleSpec>& specs, int columns,
                         const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(objectName + QStringLiteral("Label"));
        // A one-line row keeps its label beside the toggles; a grid labels its first line.
        layout->addWidget(caption, 0, specs.size() <= columns ? Qt::AlignVCenter : Qt::AlignTop);
    }
    // A fixed vertical policy keeps the group at the height of its rows when the column grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    layout->addLayout(grid);
    // The stretch after the grid keeps the toggles packed against the label on the left.
    layout->addStretch();
    for (int i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        auto* button = new ToggleButton(spec.caption, spec.tag, spec.accessibleName, this);
        button->setProperty("value", spec.value);
        // Filled row by row: with 5 columns, toggle 7 goes to row 1, column 2; columns must not be
        // zero.
        grid->addWidget(button, i / columns, i % columns);
        m_buttons.append(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, i](bool checked) { emit clicked(i, checked); });
    }
}

ToggleButton* ToggleGroup::buttonFor(const QString& value) const
{
    // The first toggle whose value matches; null when none does.
    for (auto* button : m_buttons) {
        if (button->property("value").toString() == value)
            return button;
    }
    return nullptr;
}

QStringList ToggleGroup::checkedValues() const
{
    QStringList values;
    for (const auto* button : m_buttons) {
        if (button->isChecked())
            values.append(button->property("value").toString());
    }
    return values;
}

std::set<int> ToggleGroup::checkedNumbers() const
{
    // Non-numeric values read as 0 and repeats merge: "3", "3", "x" give {0, 3}.
    return ToNumbers(checkedValues());
}

int ToggleGroup::checkedCount() const
{
    int count = 0;
    for (const auto* button : m_buttons)
        count += button->isChecked() ? 1 : 0;
    return count;
}

void ToggleGroup::setCheckedValues(const QStringList& values)
{
    for (auto* button : m_buttons)
        button->setChecked(values.contains(button->property("value").toString()));
}

void ToggleGroup::setAllChecked(bool on)
{
    for (auto* button : m_buttons)
        button->setChecked(on);
}

QPushButton* MakeClearButton(ToggleGroup* group, const QString& objectName)
{
    auto* button = MakeButton(QStringLiteral("清"), objectName);
    // The group is the connection's context, so the connection ends when the group is destroyed.
    QObject::connect(button, &QPushButton::clicked, group, [group] { group->setAllChecked(false); });
    return button;
}

QList<ToggleSpec> DigitToggles(const QString& accessiblePrefix)
{
    QList<ToggleSpec> specs;
    for (int d = 0; d <= 9; ++d) {
        const QString digit = QString::number(d);
        // Caption, tag and value are all the digit; the accessible name reads, for example,
        // "prefix 5".
        specs.append({digit, digit, accessiblePrefix + QLatin1Char(' ') + digit, digit});
    }
    return specs;
}

QList<ToggleSpec> CountToggles(const QString& tagPrefix, int from, int to, const QString& accessiblePrefix)
{
    QList<ToggleSpec> specs;
    for (int k = from; k <= to; ++k) {
        const QString count = QString::number(k);
        // The tag joins the prefix and the count, so prefix "c" with k = 3 gives "c3"; from
        // greater than to gives an empty list.
        specs.append({count, tagPrefix + count, accessiblePrefix + QLatin1Char(' ') + count, count});
    }
    return specs;
}

QList<ToggleSpec> ValueToggles(int from, int to, const QString& accessiblePrefix)
{
    QList<ToggleSpec> specs;
    for (int v = from; v <= to; ++v) {
        const QString value = QString::number(v);
        // Tags are padded to two digits: 7 gives "x07", 12 gives "x12".
        specs.append({value, QStringLiteral("x%1").arg(v, 2, 10, QLatin1Char('0')),
                      accessiblePrefix + QLatin1Char(' ') + value, value});
    }
    return specs;
}

QList<ToggleSpec> TextToggles(const QList<std::string>& values, const QList<std::string>& tags,
                              const QString& accessiblePrefix)
{
    QList<ToggleSpec> specs;
    // tags is read at each index of values, so it needs at least as many entries.
    for (int i = 0; i < values.size(); ++i) {
        const QString value = Q(values[i]);
        // With an empty prefix, the accessible name is the value alone.
        const QString name = accessiblePrefix.isEmpty() ? value : accessiblePrefix + QLatin1Char(' ') + value;
        specs.append({value, Q(tags[i]), name, value});
    }
    return specs;
}

QList<ToggleSpec> PositionToggles()
{
    static const char* const tags[] = {"wan", "qian", "bai", "shi", "ge"};
    static const char* const names[] = {"万", "千", "百", "十", "个"};
    QList<ToggleSpec> specs;
    for (int p = 0; p < 5; ++p) {
        const QString name = QString::fromUtf8(names[p]);
        // Values run from 1 at 万 to 5 at 个; the accessible name adds 位, as in "百位".
        specs.append({name, QLatin1String(tags[p]), name + QStringLiteral("位"), QString::number(p + 1)});
    }
    return specs;
}

QList<ToggleButton*> AddLastThreePositionToggles(QBoxLayout* row)
{
    QList<ToggleButton*> toggles;
    for (const ToggleSpec& spec : PositionToggles()) {
        // Created without a parent; adding them to the row's layout gives them the layout's widget
        // once that layout is installed.
        auto* toggle = new ToggleButton(spec.caption, spec.tag, spec.accessibleName);
        // Values 3, 4 and 5 are 百, 十 and 个, so only those start on.
        toggle->setChecked(spec.value.toInt() >= 3);
        toggles.append(toggle);
        row->addWidget(toggle);
    }
    return toggles;
}

ToggleGroup* PatternToggleGroup(makers::PatternKind patternKind, int width, int columns,
                                const QString& objectName)
{
    QList<std::string> values, tags;
    // The tag of each toggle comes from PatternToggleName, and its accessible name is prefixed
    // with the kind's name.
    for (const auto& pattern : makers::PatternsOf(patternKind, width)) {
        values.append(pattern);
        tags.append(makers::PatternToggleName(patternKind, pattern));
    }
    return new ToggleGroup(QString(), TextToggles(values, tags, Q(makers::PatternKindName(patternKind))),
                           columns, objectName);
}

QGroupBox* WrapInGroup(const QString& caption, const QString& objectName, QWidget* content,
                       const QList<QPushButton*>& buttons, int buttonWidth)
{
    auto* group = MakeToolGroup(caption, objectName);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(content);
    auto* side = new QVBoxLayout;
    for (auto* button : buttons) {
        // Every button is capped at buttonWidth, and the stretch below keeps them at the top
        // beside the content.
        button->setMaximumWidth(buttonWidth);
        side->addWidget(button);
    }
    side->addStretch();
    layout->addLayout(side);
    return group;
}

QVBoxLayout* MakeColumn(const QList<QWidget*>& widgets)
{
    auto* column = new QVBoxLayout;
    for (auto* widget : widgets)
        column->addWidget(widget);
    // The stretch takes the spare height, so the widgets stay packed from the top.
    column->addStretch();
    return column;
}

QLabel* MakeCountLabel(QPlainTextEdit* box, const QString& objectName, bool trimFirst)
{
    // The label gets the box's parent, and it shows 共 0 注 until the box's text first changes.
    auto* label = new QLabel(QStringLiteral("共 0 注"), box->parentWidget());
    label->setObjectName(objectName);
    QObject::connect(box, &QPlainTextEdit::textChanged, label, [box, label, trimFirst] {
        const std::string text = BoxText(box);
        // Recounted from the whole text on every edit; trimFirst chooses between CountBets and
        // CountBetsUntrimmed.
        label->setText(Q(trimFirst ? CountBets(text) : CountBetsUntrimmed(text)));
    });
    return label;
}

QComboBox* MakeList(const QString& objectName, const QString& accessibleName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    return box;
}

QPlainTextEdit* MakeTextBox(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    // Tab moves focus on instead of typing a tab into the box.
    box->setTabChangesFocus(true);
    return box;
}

std::string BoxText(const QPlainTextEdit* box)
{
    return box->toPlainText().toStdString();
}

void SetBoxText(QPlainTextEdit* box, const std::string& text)
{
    box->setPlainText(Q(text));
}

std::set<int> ToNumbers(const QStringList& values)
{
    std::set<int> numbers;
    for (const auto& value : values)
        numbers.insert(value.toInt());
    return numbers;
}

QStringList FromNumbers(const std::set<int>& numbers)
{
    QStringList values;
    for (const int n : numbers)
        values.append(QString::number(n));
    return values;
}

std::vector<std::string> ToTexts(const QStringList& values)
{
    std::vector<std::string> texts;
    for (const auto& value : values)
        texts.push_back(value.toStdString());
    return texts;
}

QStringList FromTexts(const std::vector<std::string>& texts)
{
    QStringList values;
    for (const auto& text : texts)
        values.append(Q(text));
    return values;
}

} // namespace qinglan::app
