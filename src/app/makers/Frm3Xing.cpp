/*
 * Builds the three-star maker window for 百, 十 and 个 and converts its controls to ThreeStarSettings
 * and back. Unlike the other makers, it builds its hooks by hand and keeps no refill record.
 * settings() and applySettings() read each text box and the shape group themselves, and leave the
 * value and pattern groups to m_kills. Generation runs MakeThreeStar on the GUI thread and shows
 * only successful outcomes. Click handlers keep the two combo rows and the three broken-group rows
 * consistent, and both sets of rows are emptied after each successful 添加.
 */
#include "Frm3Xing.h"

#include "RecentDraws.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// Captions and tags both come from ThreeStarShapes(), so their order and count always match; the
// group shows six toggles per row.
ToggleGroup* ShapeGroup()
{
    QList<std::string> values, tags;
    for (const auto& shape : makers::ThreeStarShapes()) {
        values.append(std::string(shape.name));
        tags.append(std::string(shape.toggle));
    }
    return new ToggleGroup(QString(), TextToggles(values, tags, QString()), 6, QStringLiteral("shapes"));
}

} // namespace

Frm3Xing::Frm3Xing(AppServices& services, QWidget* parent)
    : FramelessWindow(QStringLiteral("青岚排名计划集合(三星做号)"), Options{}, parent), m_services(services),
      m_base(new BaseNumberPanel(
          {QStringLiteral("百位："), QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(3, this)),
      m_combos(MakeTextBox(QStringLiteral("combosBox"), QStringLiteral("二码组合"))),
      m_comboRows{new ToggleGroup(QStringLiteral("第1码："), DigitToggles(QStringLiteral("第1码")), 10,
                                  QStringLiteral("comboFirst")),
                  new ToggleGroup(QStringLiteral("第2码："), DigitToggles(QStringLiteral("第2码")), 10,
                                  QStringLiteral("comboSecond"))},
      m_kills(3, 10, 4), m_shapes(ShapeGroup()),
      m_brokenRows{new ToggleGroup(QStringLiteral("第一组："), DigitToggles(QStringLiteral("第一组")), 10,
                                   QStringLiteral("brokenFirst")),
                   new ToggleGroup(QStringLiteral("第二组："), DigitToggles(QStringLiteral("第二组")), 10,
                                   QStringLiteral("brokenSecond")),
                   new ToggleGroup(QStringLiteral("第三组："), DigitToggles(QStringLiteral("第三组")), 10,
                                   QStringLiteral("brokenThird"))},
      m_broken(MakeTextBox(QStringLiteral("brokenBox"), QStringLiteral("断组"))),
      m_compound(MakeTextBox(QStringLiteral("compoundBox"), QStringLiteral("杀复式"))),
      m_recent(MakeTextBox(QStringLiteral("recentBox"), QStringLiteral("近期开出号"))),
      m_periods(new QLineEdit(QStringLiteral("50"))),
      m_positions(new ToggleGroup(QString(), PositionToggles(), 5, QStringLiteral("positions"))),
      m_result(nullptr)
{
    setObjectName(QStringLiteral("Frm3Xing"));
    setWindowTitle(QStringLiteral("青岚三星做号"));
    content()->setObjectName(QStringLiteral("makerContent"));
    content()->setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(MakerLook::StyleSheet());

    MakerHooks hooks;
    hooks.generate = [this] { generate(); };
    // settingsJson serializes the current controls.
    hooks.settingsJson = [this] { return makers::ThreeStarSettingsToJson(settings()); };
    // Returns the parse error message, or nothing once the loaded settings have been applied to
    // the controls.
    hooks.applyJson = [this](const std::string& text) -> std::optional<std::string> {
        const auto loaded = makers::ThreeStarSettingsFromJson(text);
        if (!loaded.ok())
            return loaded.error().message;
        applySettings(*loaded);
        return std::nullopt;
    };
    m_result =
        new ResultPanel(3, QStringLiteral("三星做号"), services.messages, services.dataDir, std::move(hooks));

    // 杀二码组合.
    auto* combosClear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("combosClear"));
    auto* comboAdd = MakeSmallButton(QStringLiteral("添加"), QStringLiteral("comboAdd"));
    auto* comboReset = MakeSmallButton(QStringLiteral("清除"), QStringLiteral("comboReset"));
    connect(combosClear, &QPushButton::clicked, m_combos, &QPlainTextEdit::clear);
    connect(comboAdd, &QPushButton::clicked, this, &Frm3Xing::addCombo);
    connect(comboReset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_comboRows)
            row->setAllChecked(false);
    });
    // r is captured by value so each handler knows which combo row sent the click.
    for (int r = 0; r < 2; ++r) {
        connect(m_comboRows[static_cast<std::size_t>(r)], &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { comboDigitClicked(r, digit, checked); });
    }
    auto* combosGroup =
        MakeGroup(QStringLiteral(" 杀二码组合(可手工输入,用空格分隔) "), QStringLiteral("combosGroup"));
    auto* combosLayout = new QGridLayout(combosGroup);
    m_combos->setFixedHeight(44);
    combosLayout->addWidget(new QLabel(QStringLiteral("二 码：")), 0, 0);
    combosLayout->addWidget(m_combos, 0, 1);
    combosLayout->addWidget(combosClear, 0, 2);
    // The two digit rows span columns 0 and 1, with their buttons in column 2 beside them.
    combosLayout->addWidget(m_comboRows[0], 1, 0, 1, 2);
    combosLayout->addWidget(comboAdd, 1, 2);
    combosLayout->addWidget(m_comboRows[1], 2, 0, 1, 2);
    combosLayout->addWidget(comboReset, 2, 2);

    // Value and pattern groups.
    auto* sumsClear = MakeButton(QStringLiteral("清"), QStringLiteral("sumsClear"));
    connect(sumsClear, &QPushButton::clicked, this, [this] { m_kills.sums->setAllChecked(false); });
    auto* roadsClear = MakeButton(QStringLiteral("清"), QStringLiteral("roadsClear"));
    connect(roadsClear, &QPushButton::clicked, this, [this] { m_kills.roads->setAllChecked(false); });

    // 杀断组.
    auto* brokenAdd = MakeSmallButton(QStringLiteral("添加"), QStringLiteral("brokenAdd"));
    auto* brokenReset = MakeSmallButton(QStringLiteral("清除"), QStringLiteral("brokenReset"));
    auto* brokenClear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("brokenClear"));
    connect(brokenAdd, &QPushButton::clicked, this, &Frm3Xing::addBrokenGroup);
    connect(brokenReset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_brokenRows)
            row->setAllChecked(false);
    });
    connect(brokenClear, &QPushButton::clicked, m_broken, &QPlainTextEdit::clear);
    // r is captured by value so each handler knows which of the three groups sent the click.
    for (int r = 0; r < 3; ++r) {
        connect(m_brokenRows[static_cast<std::size_t>(r)], &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { brokenDigitClicked(r, digit, checked); });
    }
    auto* brokenGroup = MakeGroup(QStringLiteral(" 杀断组 "), QStringLiteral("brokenGroup"));
    auto* brokenLayout = new QGridLayout(brokenGroup);
    brokenLayout->addWidget(m_brokenRows[0], 0, 0);
    brokenLayout->addWidget(brokenAdd, 0, 1);
    brokenLayout->addWidget(m_brokenRows[1], 1, 0);
    brokenLayout->addWidget(brokenReset, 1, 1);
    brokenLayout->addWidget(m_brokenRows[2], 2, 0);
    m_broken->setFixedHeight(44);
    brokenLayout->addWidget(m_broken, 3, 0);
    brokenLayout->addWidget(brokenClear, 3, 1);

    // 杀复式.
    auto* compoundGroup = MakeGroup(QStringLiteral(" 杀复式(格式：12345*34567*6789),如有多组用空格分隔 "),
                                    QStringLiteral("compoundGroup"));
    m_compound->setFixedHeight(44);
    (new QVBoxLayout(compoundGroup))->addWidget(m_compound);

    // 杀近期开出号.
    m_periods->setObjectName(QStringLiteral("periodText"));
    m_periods->setAccessibleName(QStringLiteral("期数"));
    m_periods->setMaximumWidth(60);
    auto* recentOk = MakeButton(QStringLiteral("确定"), QStringLiteral("recentOk"));
    connect(recentOk, &QPushButton::clicked, this, &Frm3Xing::collectRecent);
    // Positions 3, 4 and 5 start checked, and collectRecent also passes "345" as the default to
    // PositionsOrDefault.
    m_positions->setCheckedValues({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"));
    auto* recentGroup = MakeGroup(QStringLiteral(" 杀近期开出号 "), QStringLiteral("recentGroup"));
    auto* recentLayout = new QVBoxLayout(recentGroup);
    recentLayout->addWidget(m_recent);
    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(recentCount);
    recentRow->addStretch();
    recentRow->addWidget(new QLabel(QStringLiteral("期数：")));
    recentRow->addWidget(m_periods);
    recentRow->addWidget(recentOk);
    recentLayout->addLayout(recentRow);
    recentLayout->addWidget(m_positions);

    auto* left = new QVBoxLayout;
    left->addWidget(m_base);
    left->addWidget(m_banker->bankerGroup());
    left->addWidget(m_banker->groupsGroup());
    left->addWidget(combosGroup);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(
        WrapInGroup(QStringLiteral(" 杀和值 "), QStringLiteral("sumsGroup"), m_kills.sums, {sumsClear}, 44));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀012路 "), QStringLiteral("roadsGroup"), m_kills.roads,
                                  {roadsClear}, 44));
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀跨度 "), QStringLiteral("spansGroup"), m_kills.spans));
    // The three pattern groups two to a row: side by side they would widen the window.
    auto* patterns = new QGridLayout;
    auto* sizeGroup = WrapInGroup(QStringLiteral(" 杀大小 "), QStringLiteral("sizeGroup"), m_kills.size);
    auto* parityGroup = WrapInGroup(QStringLiteral(" 杀奇偶 "), QStringLiteral("parityGroup"), m_kills.parity);
    auto* edgeGroup = WrapInGroup(QStringLiteral(" 杀边中 "), QStringLiteral("edgeGroup"), m_kills.edge);
    // The groups sit at (0,0), (0,1) and (1,0), which leaves the cell to the right of 杀边中 empty.
    patterns->addWidget(sizeGroup, 0, 0);
    patterns->addWidget(parityGroup, 0, 1);
    patterns->addWidget(edgeGroup, 1, 0);
    middle->addLayout(patterns);
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀形态号 "), QStringLiteral("shapesGroup"), m_shapes));
    middle->addWidget(brokenGroup);
    middle->addWidget(compoundGroup);
    middle->addStretch();
    // The recent box and the result panel share the right column in a ratio of one to two, and
    // that column takes all the extra width.
    auto* right = new QVBoxLayout;
    right->addWidget(recentGroup, 1);
    right->addWidget(m_result, 2);
    auto* columns = new QHBoxLayout(content());
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right, 1);
    resize(1180, 840);
}

makers::ThreeStarSettings Frm3Xing::settings() const
{
    makers::ThreeStarSettings s;
    const auto rows = m_base->rowDigits();
    s.rows = {rows[0], rows[1], rows[2]};
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    s.combos = BoxText(m_combos);
    // m_kills reads the sum, 012-road, span, size, parity and edge groups into s.
    m_kills.read(s);
    s.compound = BoxText(m_compound);
    s.recent = BoxText(m_recent);
    s.broken = BoxText(m_broken);
    // Only the checked shape values are stored, as texts.
    s.shapes = ToTexts(m_shapes->checkedValues());
    return s;
}

void Frm3Xing::applySettings(const makers::ThreeStarSettings& s)
{
    m_base->apply({s.rows[0], s.rows[1], s.rows[2]}, s.typed);
    m_banker->apply(s.banker);
    SetBoxText(m_combos, s.combos);
    m_kills.apply(s);
    SetBoxText(m_compound, s.compound);
    SetBoxText(m_recent, s.recent);
    SetBoxText(m_broken, s.broken);
    m_shapes->setCheckedValues(FromTexts(s.shapes));
}

void Frm3Xing::message(const std::string& text)
{
    m_services.messages.show(this, QStringLiteral("提示"), Q(text), MessageIcon::Information);
}

void Frm3Xing::generate()
{
    // Runs on the GUI thread, so the window waits until MakeThreeStar returns.
    const auto outcome = makers::MakeThreeStar(settings());
    if (!outcome.ok()) {
        message(outcome.error().message); // the previous result stays
        return;
    }
    m_result->showResult(outcome->result, makers::KillSummary(outcome->kills));
}

void Frm3Xing::collectRecent()
{
    // The period text is passed as typed, and RecentNumbers does the parsing. When it returns
    // nothing, the box keeps its text.
    const auto numbers =
        RecentNumbers(m_services, m_periods->text(), PositionsOrDefault(m_positions->checkedValues(), "345"));
    if (numbers)
        SetBoxText(m_recent, *numbers);
}

void Frm3Xing::comboDigitClicked(int row, int digit, bool checked)
{
    // Each row holds at most one digit, and the two rows never the same one.
    if (!checked)
        return;
    // Only a check needs fixing up. For example, if row 0 holds 3 and row 1 holds 5, clicking 5 in
    // row 0 unchecks 3 in row 0 and 5 in row 1, leaving 5 only in row 0.
    auto* own = m_comboRows[static_cast<std::size_t>(row)];
    for (int d = 0; d <= 9; ++d) {
        if (d != digit)
            own->button(d)->setChecked(false);
    }
    m_comboRows[static_cast<std::size_t>(1 - row)]->button(digit)->setChecked(false);
}

void Frm3Xing::brokenDigitClicked(int row, int digit, bool checked)
{
    // A digit belongs to at most one of the three groups.
    if (!checked)
        return;
    // A group may hold several digits; only the clicked digit is unchecked in the other two
    // groups. For example, clicking 4 in the second group unchecks 4 in the first and third.
    for (int r = 0; r < 3; ++r) {
        if (r != row)
            m_brokenRows[static_cast<std::size_t>(r)]->button(digit)->setChecked(false);
    }
}

void Frm3Xing::addCombo()
{
    // AddCombo builds the new box text from the current text and the digit each row has checked.
    // On error the message is shown, and the box and the rows stay as they are.
    const auto added = makers::AddCombo(BoxText(m_combos), m_comboRows[0]->checkedText().toStdString(),
                                        m_comboRows[1]->checkedText().toStdString());
    if (!added.ok()) {
        message(added.error().message);
        return;
    }
    SetBoxText(m_combos, *added);
    // The rows are emptied only after a successful add, ready for the next pair.
    for (auto* row : m_comboRows)
        row->setAllChecked(false);
}

void Frm3Xing::addBrokenGroup()
{
    // Each group's checked digits go in as one string per row. On success the box is replaced and
    // the three rows are emptied; on error both stay so the user can correct them.
    const auto added =
        makers::AddBrokenGroup(BoxText(m_broken), {m_brokenRows[0]->checkedText().toStdString(),
                                                   m_brokenRows[1]->checkedText().toStdString(),
                                                   m_brokenRows[2]->checkedText().toStdString()});
    if (!added.ok()) {
        message(added.error().message);
        return;
    }
    SetBoxText(m_broken, *added);
    for (auto* row : m_brokenRows)
        row->setAllChecked(false);
}

} // namespace qinglan::app
