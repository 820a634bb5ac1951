/*
 * Builds the three-star maker window from digit rows, banker panels, kill groups, toggle rows and
 * text boxes, plus a result panel whose hooks generate, back-test and load or save settings.
 * settings() collects every control into a ThreeStarSettings, which MakeThreeStar turns into the
 * shown result; applySettings writes one back. The filter controls tie boxes and toggle groups to
 * their settings keys. A RefillRecorder watches the recent box so that its extraction, meaning the
 * period count and positions, is saved with the settings; any other change to that box drops the
 * record.
 */
#include "ThreeStarMakerWindow.h"

#include "RecentDraws.h"
#include "backtest/BacktestWindow.h"
#include "makers/MakerSettingsJson.h"
#include "makers/MakerTests.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// One toggle per shape, six to a row, built from each shape's name and toggle text in the order
// ThreeStarShapes gives.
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

ThreeStarMakerWindow::ThreeStarMakerWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_base(new BaseNumberPanel(
          {QStringLiteral("百位："), QStringLiteral("十位："), QStringLiteral("个位：")})),
      m_banker(new BankerPanels(3, this)),
      m_combos(new ComboPanel(QStringLiteral(" 杀二码组合(可手工输入,用空格分隔) "), 2, services.messages)),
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
      m_result(nullptr), m_refill(new RefillRecorder(this))
{
    SetUpMakerWindow(this, QStringLiteral("ThreeStarMakerWindow"), QStringLiteral("三星做号"));
    auto hooks = SettingsHooks(this, makers::ThreeStarSettingsToJson, makers::ThreeStarSettingsFromJson);
    hooks.generate = [this] { generate(); };
    hooks.backtest = BacktestOpener(services, this, backtest::MakerKind::ThreeStar);
    // The result panel is made here, after its hooks capture this and are filled in; until this
    // point m_result is null.
    m_result =
        new ResultPanel(3, QStringLiteral("三星做号"), services.messages, services.dataDir, std::move(hooks));

    // Value and pattern groups.
    auto* sumsClear = MakeClearButton(m_kills.sums, QStringLiteral("sumsClear"));
    auto* roadsClear = MakeClearButton(m_kills.roads, QStringLiteral("roadsClear"));

    // 杀断组.
    auto* brokenAdd = MakeSmallButton(QStringLiteral("添加"), QStringLiteral("brokenAdd"));
    auto* brokenReset = MakeSmallButton(QStringLiteral("清除"), QStringLiteral("brokenReset"));
    auto* brokenClear = MakeSmallButton(QStringLiteral("清"), QStringLiteral("brokenClear"));
    connect(brokenAdd, &QPushButton::clicked, this, &ThreeStarMakerWindow::addBrokenGroup);
    // 清除 unticks the three digit rows but leaves the broken-group box alone; 清 empties the box.
    connect(brokenReset, &QPushButton::clicked, this, [this] {
        for (auto* row : m_brokenRows)
            row->setAllChecked(false);
    });
    connect(brokenClear, &QPushButton::clicked, m_broken, &QPlainTextEdit::clear);
    // Each row passes its own index along with the clicked digit, so brokenDigitClicked can untick
    // that digit in the other two rows.
    for (int r = 0; r < 3; ++r) {
        connect(m_brokenRows[static_cast<std::size_t>(r)], &ToggleGroup::clicked, this,
                [this, r](int digit, bool checked) { brokenDigitClicked(r, digit, checked); });
    }
    auto* brokenGroup = MakeToolGroup(QStringLiteral(" 杀断组 "), QStringLiteral("brokenGroup"));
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
    auto* compoundGroup = MakeToolGroup(QStringLiteral(" 杀复式(格式：12345*34567*6789),如有多组用空格分隔 "),
                                    QStringLiteral("compoundGroup"));
    m_compound->setFixedHeight(44);
    (new QVBoxLayout(compoundGroup))->addWidget(m_compound);

    // 杀近期开出号.
    m_periods->setObjectName(QStringLiteral("periodText"));
    m_periods->setAccessibleName(QStringLiteral("期数"));
    m_periods->setMaximumWidth(60);
    auto* recentOk = MakeButton(QStringLiteral("确定"), QStringLiteral("recentOk"));
    connect(recentOk, &QPushButton::clicked, this, &ThreeStarMakerWindow::collectRecent);
    // Positions 3, 4 and 5 start on, the same set collectRecent falls back to when none is on.
    m_positions->setCheckedValues({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    auto* recentCount = MakeCountLabel(m_recent, QStringLiteral("recentCount"));
    auto* recentGroup =
        MakeRecentGroup(QStringLiteral(" 杀近期开出号 "), m_recent, recentCount, m_periods, {recentOk});
    recentGroup->layout()->addWidget(m_positions);
    // Only the recent box is watched; its entry is saved under the key "recent".
    m_refill->watch(m_recent, "recent");

    auto* left = MakeColumn({m_base, m_banker->bankerGroup(), m_banker->groupsGroup(), m_combos});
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
    patterns->addWidget(sizeGroup, 0, 0);
    patterns->addWidget(parityGroup, 0, 1);
    patterns->addWidget(edgeGroup, 1, 0);
    middle->addLayout(patterns);
    middle->addWidget(WrapInGroup(QStringLiteral(" 杀形态号 "), QStringLiteral("shapesGroup"), m_shapes));
    middle->addWidget(brokenGroup);
    middle->addWidget(compoundGroup);
    middle->addStretch();
    LayOutMakerColumns(this, {left, middle}, recentGroup, 1, m_result);
    resize(1180, 840);

    // Each key names the control's place in the settings' filter table, which is how read in
    // settings() and apply in applySettings() reach these boxes and groups.
    m_filters.add("combos", m_combos);
    m_kills.addTo(m_filters);
    m_filters.add("compound", m_compound);
    m_filters.add("recent", m_recent);
    m_filters.add("broken", m_broken);
    m_filters.add("shapes", m_shapes);
}

// generate builds its result from this snapshot: the three base rows, the typed flag, the banker
// settings, every registered filter control and the current refill entries.
makers::ThreeStarSettings ThreeStarMakerWindow::settings() const
{
    makers::ThreeStarSettings s;
    const auto rows = m_base->rowDigits();
    s.rows = {rows[0], rows[1], rows[2]};
    s.typed = m_base->typed();
    s.banker = m_banker->settings();
    m_filters.read(s);
    s.refill = m_refill->entries();
    return s;
}

void ThreeStarMakerWindow::applySettings(const makers::ThreeStarSettings& s)
{
    m_base->apply({s.rows[0], s.rows[1], s.rows[2]}, s.typed);
    m_banker->apply(s.banker);
    m_filters.apply(s);
    // Restoring has to come last: applying the filters writes the recent box, which fires
    // textChanged and drops its entry, so a restore done earlier would be erased.
    m_refill->restore(s.refill);
}

void ThreeStarMakerWindow::generate()
{
    m_result->showOutcome(makers::MakeThreeStar(settings()));
}

void ThreeStarMakerWindow::collectRecent()
{
    // If the period text is no count or the history cannot be read, nothing changes and no message
    // appears. For "0" the box is emptied and recorded with 0 periods. For "50" the box gets the
    // recent numbers of 50 draws, and the count 50 is recorded with the positions' text.
    const auto positions = PositionsOrDefault(m_positions->checkedValues(), "345");
    const auto count = RecentPeriodCount(m_periods->text());
    if (const auto numbers = RecentNumbers(m_services, m_periods->text(), positions); numbers && count)
        m_refill->fill(m_recent, *numbers, {*count, positions.text()});
}

// Example: ticking 7 in the first row unticks 7 in the second and third rows; unticking a digit
// changes nothing else.
void ThreeStarMakerWindow::brokenDigitClicked(int row, int digit, bool checked)
{
    // A digit belongs to at most one of the three groups.
    if (!checked)
        return;
    for (int r = 0; r < 3; ++r) {
        if (r != row)
            m_brokenRows[static_cast<std::size_t>(r)]->button(digit)->setChecked(false);
    }
}

void ThreeStarMakerWindow::addBrokenGroup()
{
    // The box text and the three rows' ticked digits go to AddBrokenGroup. On failure its message
    // is shown and both the box and the ticks stay. On success the box gets the new text and all
    // rows are unticked, ready for the next group.
    const auto added =
        makers::AddBrokenGroup(BoxText(m_broken), {m_brokenRows[0]->checkedText().toStdString(),
                                                   m_brokenRows[1]->checkedText().toStdString(),
                                                   m_brokenRows[2]->checkedText().toStdString()});
    if (!added.ok()) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(added.error().message),
                                 MessageIcon::Information);
        return;
    }
    SetBoxText(m_broken, *added);
    for (auto* row : m_brokenRows)
        row->setAllChecked(false);
}

} // namespace qinglan::app
