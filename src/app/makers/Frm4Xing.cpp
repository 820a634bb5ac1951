/*
 * Builds the four-star maker window and connects it to the makers library. The constructor creates
 * the panels, wires their buttons and lays them out in three columns. It also gives a ResultPanel
 * hooks for generating and for saving or loading the settings as JSON. settings() and
 * applySettings() convert between the widgets and FourStarSettings, and generate() passes those
 * settings to MakeFourStar and shows the result with a kill summary. The two extract buttons read
 * recent draws through recentDrawNumbers(), which checks the matching period box first. The 前四/后四
 * list picks the four digits both extractions use.
 */
#include "Frm4Xing.h"

#include "RecentDraws.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"
#include "makers/ThreeStarMaker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Makes the narrow box for a period count; maxLength limits what can be typed, e.g. 3 characters
// for the road box's "15" and 4 for the recent box's "500".
QLineEdit* PeriodBox(const QString& text, int maxLength, const QString& objectName, const QString& accessibleName)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setMaxLength(maxLength);
    box->setMaximumWidth(60);
    return box;
}

} // namespace

// m_result starts as nullptr because the ResultPanel needs hooks that call back into this window,
// and those are built in the body.
Frm4Xing::Frm4Xing(AppServices& services, QWidget* parent)
    : FramelessWindow(QStringLiteral("青岚排名计划集合(四星做号)"), Options{}, parent), m_services(services),
      m_base(new BaseNumberPanel(
          {QStringLiteral("千位："), QStringLiteral("百位："), QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(4, this)),
      m_combos(MakeTextBox(QStringLiteral("combosBox"), QStringLiteral("三码组合"))),
      m_comboRows{new ToggleGroup(QStringLiteral("第1码："), DigitToggles(QStringLiteral("第1码")), 10,
                                  QStringLiteral("comboFirst")),
                  new ToggleGroup(QStringLiteral("第2码："), DigitToggles(QStringLiteral("第2码")), 10,
                                  QStringLiteral("comboSecond")),
                  new ToggleGroup(QStringLiteral("第3码："), DigitToggles(QStringLiteral("第3码")), 10,
                                  QStringLiteral("comboThird"))},
      m_sums(new ToggleGroup(QString(), ValueToggles(0, 36, QStringLiteral("和值")), 10, QStringLiteral("sums"))),
      m_spans(new ToggleGroup(QString(), ValueToggles(0, 9, QStringLiteral("跨度")), 10, QStringLiteral("spans"))),
      m_size(PatternToggleGroup(makers::PatternKind::Size, 4, 4, QStringLiteral("sizes"))),
      m_parity(PatternToggleGroup(makers::PatternKind::Parity, 4, 4, QStringLiteral("parities"))),
      m_edge(PatternToggleGroup(makers::PatternKind::Edge, 4, 4, QStringLiteral("edges"))),
      m_roads(MakeTextBox(QStringLiteral("roadBox"), QStringLiteral("012路"))),
      m_roadPeriods(PeriodBox(QStringLiteral("15"), 3, QStringLiteral("roadPeriods"), QStringLiteral("最近期数"))),
      m_fourDigits(new QComboBox),
      m_recent(MakeTextBox(QStringLiteral("recentBox"), QStringLiteral("最近开出号"))),
      m_periods(PeriodBox(QStringLiteral("500"), 4, QStringLiteral("periodText"), QStringLiteral("期数"))),
      m_result(nullptr)
{
    setObjectName(QStringLiteral("Frm4Xing"));
    setWindowTitle(QStringLiteral("青岚四星做号"));
    content()->setObjectName(QStringLiteral("makerContent"));
    content()->setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(MakerLook::StyleSheet());

    MakerHooks hooks;
    // Each hook captures this, so the ResultPanel calls back into this window whenever it runs
    // them.
    hooks.generate = [this] { generate(); };
    hooks.settingsJson = [this] { return makers::FourStarSettingsToJson(settings()); };
    // Returns the loader's error message when the JSON is rejected, leaving every widget as it
    // was; returns nullopt once the settings have been applied.
    hooks.applyJson = [this](const std::string& text) -> std::optional<std::string> {
        const auto loaded = makers::FourStarSettingsFromJson(text);
        if (!loaded.ok())
            return loaded.error().message;
        applySettings(*loaded);
        return std::nullopt;
    };
    // The hooks are moved into the panel, so the local hooks object must not be used after this
    // point.
    m_result =
        new ResultPanel(4, QStringLiteral("四星做号"), services.messages, services.dataDir, std::move(hooks));

    // 杀三码组合.
    auto* combosClear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("combosClear"));
    auto* comboAdd = MakeSmallButton(QStringLiteral("添加"), QStringLiteral("comboAdd"));
    auto* comboReset = MakeSmallButton(QStringLiteral("清除"), QStringLiteral("comboReset"));
    connect(combosClear, &QPushButton::clicked, m_combos, &QPlainTextEdit::clear);
    connect(comboAdd, &QPushButton::clicked, this, &Frm4Xing::addCombo);
    // Unchecks the three digit rows only; the combo text box keeps its contents, which only
    // combosClear empties.
    connect(comboReset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_comboRows)
            row->setAllChecked(false);
    });
    // r is captured by value so each row's handler reports its own index to comboDigitClicked().
    for (int r = 0; r < 3; ++r) {
        connect(m_comboRows[static_cast<std::size_t>(r)], &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { comboDigitClicked(r, digit, checked); });
    }
    auto* combosGroup = MakeGroup(QStringLiteral(" 杀三码组合 "), QStringLiteral("combosGroup"));
    auto* combosLayout = new QGridLayout(combosGroup);
    m_combos->setFixedHeight(44);
    combosLayout->addWidget(new QLabel(QStringLiteral("三 码：")), 0, 0);
    combosLayout->addWidget(m_combos, 0, 1);
    combosLayout->addWidget(combosClear, 0, 2);
    // Each digit row spans columns 0 and 1, keeping the add and reset buttons in column 2 beside
    // rows 1 and 2.
    combosLayout->addWidget(m_comboRows[0], 1, 0, 1, 2);
    combosLayout->addWidget(comboAdd, 1, 2);
    combosLayout->addWidget(m_comboRows[1], 2, 0, 1, 2);
    combosLayout->addWidget(comboReset, 2, 2);
    combosLayout->addWidget(m_comboRows[2], 3, 0, 1, 2);

    auto* sumsClear = MakeButton(QStringLiteral("清"), QStringLiteral("sumsClear"));
    connect(sumsClear, &QPushButton::clicked, this, [this] { m_sums->setAllChecked(false); });

    // 杀012路: a box filled by hand or from the recent draws' patterns.
    m_fourDigits->setObjectName(QStringLiteral("fourDigits"));
    m_fourDigits->setAccessibleName(QStringLiteral("前四后四"));
    m_fourDigits->addItems({Q(makers::kFirstFour), Q(makers::kLastFour)});
    // Index 1 is kLastFour, so extraction uses the last four digits until the user changes it.
    m_fourDigits->setCurrentIndex(1);
    auto* roadExtract = MakeSmallButton(QStringLiteral("提取"), QStringLiteral("roadExtract"));
    auto* roadClear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("roadClear"));
    connect(roadExtract, &QPushButton::clicked, this, &Frm4Xing::extractRoads);
    connect(roadClear, &QPushButton::clicked, m_roads, &QPlainTextEdit::clear);
    auto* roadsGroup = MakeGroup(QStringLiteral(" 杀012路(可手工输入,用空格分隔) "), QStringLiteral("roadsGroup"));
    auto* roadsLayout = new QVBoxLayout(roadsGroup);
    m_roads->setFixedHeight(60);
    roadsLayout->addWidget(m_roads);
    auto* roadRow = new QHBoxLayout;
    roadRow->addWidget(new QLabel(QStringLiteral("最近期数：")));
    roadRow->addWidget(m_roadPeriods);
    roadRow->addWidget(roadExtract);
    roadRow->addWidget(m_fourDigits);
    roadRow->addStretch();
    roadRow->addWidget(roadClear);
    roadsLayout->addLayout(roadRow);

    // 杀最近开出号.
    auto* recentExtract = MakeSmallButton(QStringLiteral("提取号码"), QStringLiteral("recentExtract"));
    auto* recentClear = MakeSmallButton(QStringLiteral("清空"), QStringLiteral("recentClear"));
    connect(recentExtract, &QPushButton::clicked, this, &Frm4Xing::extractRecent);
    connect(recentClear, &QPushButton::clicked, m_recent, &QPlainTextEdit::clear);
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"));
    auto* recentGroup =
        MakeGroup(QStringLiteral(" 杀最近开出号(可手工输入,用空格分隔) "), QStringLiteral("recentGroup"));
    auto* recentLayout = new QVBoxLayout(recentGroup);
    recentLayout->addWidget(m_recent);
    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(recentCount);
    recentRow->addStretch();
    recentRow->addWidget(new QLabel(QStringLiteral("期数：")));
    recentRow->addWidget(m_periods);
    recentRow->addWidget(recentExtract);
    recentRow->addWidget(recentClear);
    recentLayout->addLayout(recentRow);

    auto* left = new QVBoxLayout;
    left->addWidget(m_base);
    // The banker panel supplies two group boxes, and both go in the left column under the base
    // numbers.
    left->addWidget(m_banker->bankerGroup());
    left->addWidget(m_banker->groupsGroup());
    left->addWidget(combosGroup);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(
        WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_sums, {sumsClear}, 44));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_spans));
    // The three 4×4 pattern groups one above the other: side by side they would widen the window.
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀大小 "), QStringLiteral("sizeGroup"), m_size));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀奇偶 "), QStringLiteral("parityGroup"), m_parity));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀边中 "), QStringLiteral("edgeGroup"), m_edge));
    middle->addWidget(roadsGroup);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    // Stretch factors 1 and 2 give the result panel about two thirds of the right column's spare
    // height.
    right->addWidget(recentGroup, 1);
    right->addWidget(m_result, 2);
    auto* columns = new QHBoxLayout(content());
    columns->addLayout(left);
    columns->addLayout(middle);
    // Only the right column gets a stretch factor, so extra window width goes to the recent box
    // and the results.
    columns->addLayout(right, 1);
    resize(1120, 800);
}

makers::FourStarSettings Frm4Xing::settings() const
{
    makers::FourStarSettings s;
    // The four base rows are copied in order 千, 百, 十, 个.
    const auto rows = m_base->rowDigits();
    s.rows = {rows[0], rows[1], rows[2], rows[3]};
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    s.combos = BoxText(m_combos);
    s.sums = m_sums->checkedNumbers();
    s.spans = m_spans->checkedNumbers();
    s.size = ToTexts(m_size->checkedValues());
    s.parity = ToTexts(m_parity->checkedValues());
    s.edge = ToTexts(m_edge->checkedValues());
    // The period boxes and the 前四/后四 choice are not part of the settings, so saving and loading
    // leave them unchanged.
    s.roadText = BoxText(m_roads);
    s.recent = BoxText(m_recent);
    return s;
}

// Writes every field that settings() reads back into the widget it came from; the period boxes and
// the four-digit list keep their current values.
void Frm4Xing::applySettings(const makers::FourStarSettings& s)
{
    m_base->apply({s.rows[0], s.rows[1], s.rows[2], s.rows[3]}, s.typed);
    m_banker->apply(s.banker);
    SetBoxText(m_combos, s.combos);
    m_sums->setCheckedValues(FromNumbers(s.sums));
    m_spans->setCheckedValues(FromNumbers(s.spans));
    m_size->setCheckedValues(FromTexts(s.size));
    m_parity->setCheckedValues(FromTexts(s.parity));
    m_edge->setCheckedValues(FromTexts(s.edge));
    SetBoxText(m_roads, s.roadText);
    SetBoxText(m_recent, s.recent);
}

// Builds the settings from the widgets at the moment of the click, so generation always uses what
// is on screen.
void Frm4Xing::generate()
{
    const auto outcome = makers::MakeFourStar(settings());
    if (!outcome.ok()) {
        // The previous result stays.
        m_services.messages.show(this, QStringLiteral("提示"), Q(outcome.error().message),
                                 MessageIcon::Information);
        return;
    }
    m_result->showResult(outcome->result, makers::KillSummary(outcome->kills));
}

// Example: checking 5 in row 1 unchecks 5 in rows 0 and 2 and every other digit in row 1.
// Unchecking a digit changes nothing else.
void Frm4Xing::comboDigitClicked(int row, int digit, bool checked)
{
    // Each row holds at most one digit, and no two rows the same one.
    if (!checked)
        return;
    for (int r = 0; r < 3; ++r) {
        auto* group = m_comboRows[static_cast<std::size_t>(r)];
        if (r != row) {
            group->button(digit)->setChecked(false);
            continue;
        }
        for (int d = 0; d <= 9; ++d) {
            if (d != digit)
                group->button(d)->setChecked(false);
        }
    }
}

void Frm4Xing::addCombo()
{
    // Passes the current box text and each row's checked digit. On success, the returned text
    // replaces the box contents.
    const auto added = makers::AddThreeDigitCombo(
        BoxText(m_combos), m_comboRows[0]->checkedText().toStdString(),
        m_comboRows[1]->checkedText().toStdString(), m_comboRows[2]->checkedText().toStdString());
    if (!added.ok()) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(added.error().message), MessageIcon::Information);
        // On failure, the rows stay checked so the user can correct the choice.
        return;
    }
    SetBoxText(m_combos, *added);
    for (auto* row : m_comboRows)
        row->setAllChecked(false);
}

// Any text other than kFirstFour counts as the last four digits.
makers::FourDigits Frm4Xing::fourDigits() const
{
    return m_fourDigits->currentText() == Q(makers::kFirstFour) ? makers::FourDigits::First
                                                                 : makers::FourDigits::Last;
}

// Has three ways to return nothing: a bad count shows an error and focuses the box, a count with
// no value returns silently, and a failed read returns silently. Otherwise it returns each draw's
// number in the order ReadRecentDraws gives them.
std::optional<std::vector<std::string>> Frm4Xing::recentDrawNumbers(QLineEdit* periods)
{
    const auto count = makers::FourStarPeriodCount(periods->text().toStdString());
    if (!count.ok()) {
        m_services.messages.show(this, QStringLiteral("错误"), Q(count.error().message), MessageIcon::Error);
        periods->setFocus();
        return std::nullopt;
    }
    if (!count->has_value())
        return std::nullopt; // no count the history can be read with: the box keeps its text
    // The first dereference unwraps the parse result and the second unwraps the optional count
    // inside it.
    const auto draws = ReadRecentDraws(m_services, **count);
    if (!draws)
        return std::nullopt;
    std::vector<std::string> numbers;
    numbers.reserve(draws->size());
    for (const auto& draw : *draws)
        numbers.push_back(draw.number);
    return numbers;
}

void Frm4Xing::extractRoads()
{
    // Uses the road period box; extractRecent() uses the other box, and both share the four-digit
    // choice.
    if (const auto numbers = recentDrawNumbers(m_roadPeriods))
        SetBoxText(m_roads, makers::CollectRecentRoads(*numbers, fourDigits()));
}

void Frm4Xing::extractRecent()
{
    if (const auto numbers = recentDrawNumbers(m_periods))
        SetBoxText(m_recent, makers::CollectRecent(*numbers, makers::FourDigitPositions(fourDigits())));
}

} // namespace qinglan::app
