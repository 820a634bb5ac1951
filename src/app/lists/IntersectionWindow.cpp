/*
 * Lays out a tool window with one text box per base set behind an exclusive row of tab toggles, a
 * row of tolerance toggles and a result box. Each box's edits refresh a shared count label for
 * that set, and tab clicks switch the stacked page and the label together. intersect() gathers
 * every set's text, in order, and the checked tolerance values into IntersectionSettings, hands
 * them to Intersect and writes the text it returns into the result box, whose own change handler
 * recounts the result. placeInFirstEmptySet lets a caller fill the first empty set without
 * touching the tabs.
 */
#include "IntersectionWindow.h"

#include "makers/ToolLook.h"
#include "makers/Intersection.h"
#include "shell/AppServices.h"
#include "shell/LinkLabel.h"
#include "shell/ToggleButton.h"
#include "text/TextUtil.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Converts to the std::string the maker functions take; toStdString yields UTF-8, so the Chinese
// text keeps its characters.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Every list box is made here so they share one behaviour: Tab moves focus to the next control
// instead of typing a tab character into the list.
QPlainTextEdit* MakeListEdit(const QString& objectName, const QString& accessibleName)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

IntersectionWindow::IntersectionWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{.minimise = false}, parent), m_services(services),
      m_tabs(new QButtonGroup(this)), m_stack(new QStackedWidget),
      m_setCount(new QLabel(QStringLiteral("注数：0 注"))),
      m_result(MakeListEdit(QStringLiteral("resultEdit"), QStringLiteral("结果"))),
      m_resultCount(new QLabel(QStringLiteral("结果：0 注")))
{
    setObjectName(QStringLiteral("IntersectionWindow"));
    // The taskbar shows the short name; the title strip keeps the long one.
    setToolName(QStringLiteral("交集容错"));
    ApplyToolLook(content());
    m_setCount->setObjectName(QStringLiteral("setCountLabel"));
    m_resultCount->setObjectName(QStringLiteral("resultCountLabel"));

    // Base sets: one tab toggle per set, exactly one active, over the stacked boxes.
    auto* setsGroup = MakeToolGroup(QStringLiteral(" 大底 "), QStringLiteral("setsGroup"));
    // Tabs wrap eight to a row: index i sits at row i / 8, column i % 8, so the ninth set (i = 8)
    // starts the second row.
    auto* tabRow = new QGridLayout;
    tabRow->setSpacing(2);
    // With the group exclusive and button 0 checked below, exactly one tab stays on, since
    // clicking the checked button of an exclusive group does not turn it off.
    m_tabs->setExclusive(true);
    for (int i = 0; i < kIntersectionSets; ++i) {
        const QString number = QString::number(i + 1);
        auto* tab = new ToggleButton(QStringLiteral("大底") + number, QStringLiteral("dadi_") + number,
                                     QStringLiteral("大底 ") + number);
        // The button id is the set's index, which idClicked passes straight to the stack and to
        // showSetCount.
        m_tabs->addButton(tab, i);
        tabRow->addWidget(tab, i / 8, i % 8);
        auto* edit = MakeListEdit(QStringLiteral("setEdit") + number, QStringLiteral("大底 ") + number);
        m_sets.append(edit);
        m_stack->addWidget(edit);
        // Any set's edit, not only the visible one, updates the count label, so the label shows
        // the count of whichever set changed last.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, i] { showSetCount(i); });
    }
    // Checking in code emits no idClicked; the stack already shows page 0, the first widget added,
    // so tab and page agree.
    m_tabs->button(0)->setChecked(true);
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) {
        m_stack->setCurrentIndex(id);
        showSetCount(id);
    });
    auto* clearSet = MakeLink(QStringLiteral("清空大底"), kToolLinkColour, QStringLiteral("clearSetLink"), this);
    auto* clearAll = MakeLink(QStringLiteral("清空所有大底"), kToolLinkColour, QStringLiteral("clearAllSetsLink"), this);
    // Clears the set whose tab is on, found through activeSet, which falls back to set 0.
    connect(clearSet, &QLabel::linkActivated, this, [this] { m_sets.at(activeSet())->clear(); });
    connect(clearAll, &QLabel::linkActivated, this, [this] {
        for (auto* edit : m_sets)
            edit->clear();
    });
    auto* setFooter = new QHBoxLayout;
    setFooter->addWidget(m_setCount);
    setFooter->addStretch();
    setFooter->addWidget(clearSet);
    setFooter->addWidget(clearAll);
    auto* setsLayout = new QVBoxLayout(setsGroup);
    setsLayout->addLayout(tabRow);
    setsLayout->addWidget(m_stack, 1);
    setsLayout->addLayout(setFooter);

    // Tolerance toggles 0-14.
    auto* toleranceGroup =
        MakeToolGroup(QStringLiteral(" 容错(选取可能错的数量) "), QStringLiteral("toleranceGroup"));
    auto* toleranceRow = new QHBoxLayout(toleranceGroup);
    toleranceRow->setSpacing(2);
    // Toggles are appended in value order, so a toggle's index in m_tolerances is its tolerance,
    // which intersect relies on; value 3 gets the object name x03.
    for (int value = 0; value <= kLargestTolerance; ++value) {
        auto* toggle = new ToggleButton(QString::number(value), QStringLiteral("x%1").arg(value, 2, 10, QChar('0')),
                                        QStringLiteral("容错 %1").arg(value));
        m_tolerances.append(toggle);
        toleranceRow->addWidget(toggle);
    }
    toleranceRow->addStretch();

    // Result.
    auto* resultGroup = MakeToolGroup(QStringLiteral(" 结果 "), QStringLiteral("resultGroup"));
    auto* start = new QPushButton(QStringLiteral("开始容错"));
    start->setObjectName(QStringLiteral("intersectButton"));
    auto* clearResult = new QPushButton(QStringLiteral("清除结果"));
    clearResult->setObjectName(QStringLiteral("clearResultButton"));
    connect(start, &QPushButton::clicked, this, &IntersectionWindow::intersect);
    connect(clearResult, &QPushButton::clicked, m_result, &QPlainTextEdit::clear);
    // The result count follows every change of the result box, whether from intersect, the clear
    // button or typing.
    connect(m_result, &QPlainTextEdit::textChanged, this,
            [this] { m_resultCount->setText(Q(ResultCountLabel(Utf8(m_result->toPlainText())))); });
    auto* resultFooter = new QHBoxLayout;
    resultFooter->addWidget(m_resultCount);
    resultFooter->addStretch();
    resultFooter->addWidget(start);
    resultFooter->addWidget(clearResult);
    auto* resultLayout = new QVBoxLayout(resultGroup);
    resultLayout->addWidget(m_result, 1);
    resultLayout->addLayout(resultFooter);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(setsGroup, 3);
    layout->addWidget(toleranceGroup);
    layout->addWidget(resultGroup, 2);
    resize(640, 560);
}

int IntersectionWindow::activeSet() const
{
    // checkedId is -1 when no button is on; clamping to 0 keeps the index valid for m_sets.at.
    return std::max(0, m_tabs->checkedId());
}

void IntersectionWindow::showSetCount(int index)
{
    m_setCount->setText(Q(SetCountLabel(Utf8(m_sets.at(index)->toPlainText()))));
}

bool IntersectionWindow::placeInFirstEmptySet(const QString& text)
{
    // Sets are tried in index order and the first with no text at all wins, so a set holding only
    // spaces is passed over as filled.
    for (int i = 0; i < m_sets.size(); ++i) {
        if (m_sets.at(i)->toPlainText().isEmpty()) {
            // setPlainText reports the change, which shows this set's count.
            m_sets.at(i)->setPlainText(Q(TrimBlanks(Utf8(text))));
            return true;
        }
    }
    // Every set holds text, so nothing is written.
    return false;
}

void IntersectionWindow::intersect()
{
    IntersectionSettings settings;
    // Every set goes in, empty ones too, so Intersect receives them in tab order.
    for (const auto* edit : m_sets)
        settings.sets.push_back(Utf8(edit->toPlainText()));
    for (int value = 0; value < m_tolerances.size(); ++value) {
        if (m_tolerances.at(value)->isChecked())
            settings.tolerances.push_back(value);
    }
    const auto result = Intersect(settings);
    if (!result) {
        // On failure the error's message is shown as a hint and the previous result stays in the
        // box.
        m_services.messages.show(this, QStringLiteral("提示"), Q(result.error().message), MessageIcon::Information);
        return;
    }
    // Replacing the text fires textChanged, which recounts the result label.
    m_result->setPlainText(Q(result.value()));
}

} // namespace qinglan::app
