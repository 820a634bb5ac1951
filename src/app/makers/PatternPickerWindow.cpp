/*
 * Builds a small always-on-top window that lists every pattern of one kind as a checkable item in
 * three fixed columns, and keeps it in step with one maker text box. The constructor ticks the
 * patterns already found in the box's text. GO clears the ticks, then ticks the patterns of the
 * recent draws read through the services' database. 全清 clears every tick, and 确定 turns the ticked
 * patterns into text for the box and closes. The box is held through a QPointer, so a box
 * destroyed while the picker is open is simply not written.
 */
#include "PatternPickerWindow.h"

#include "MakerPanels.h"
#include "makers/RecentPatternPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

namespace qinglan::app {

namespace {

// Three columns of eleven rows give 33 cells, enough for the 32 patterns; the list's fixed size
// below is computed from these two counts.
constexpr int kColumns = 3;
constexpr int kRowsPerColumn = 11; // 32 patterns in three columns
// The list lays out its last row only when it ends inside the viewport, not on its edge.
constexpr int kSlackPx = 2;

} // namespace

PatternPickerWindow::PatternPickerWindow(AppServices& services, makers::PatternKind kind,
                                         QPlainTextEdit* target, QWidget* parent)
    : FramelessWindow(QString(), Options{false, true}, parent), m_services(services), m_kind(kind),
      m_target(target), m_list(new QListWidget), m_periods(new QLineEdit(QStringLiteral("5")))
{
    SetUpMakerWindow(this, QStringLiteral("PatternPickerWindow"), Q(makers::PickerCaption(kind)));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    m_list->setObjectName(QStringLiteral("patternList"));
    m_list->setAccessibleName(Q(makers::PatternKindName(kind)));
    // Top-to-bottom flow with wrapping fills one column before the next, so items 1 to 11 form the
    // first column and 12 to 22 the second.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& pattern : makers::PickerPatterns(kind)) {
        auto* item = new QListWidgetItem(Q(pattern), m_list);
        // Without ItemIsSelectable a click only toggles the tick and never selects the item.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Every pattern in a cell of one size, and the list exactly as large as three columns of
    // them: a column more would hide behind a scroll bar.
    const QSize cell(m_list->sizeHintForColumn(0) + 12, m_list->sizeHintForRow(0));
    m_list->setGridSize(cell);
    const int frame = 2 * m_list->frameWidth();
    // Example: a 60×20 cell with a 1-pixel frame gives 3*60+2+2 = 184 pixels wide and 11*20+2+2 =
    // 224 high.
    m_list->setFixedSize(kColumns * cell.width() + frame + kSlackPx, kRowsPerColumn * cell.height() + frame + kSlackPx);
    // Without a box there is no text to read, so every item starts unticked.
    if (m_target)
        setTicked(makers::PatternsOccurringIn(kind, m_target->toPlainText().toStdString()));

    m_periods->setObjectName(QStringLiteral("recentPeriods"));
    m_periods->setAccessibleName(QStringLiteral("近期"));
    // Two characters at most, so the longest count the field can pass on is 99.
    m_periods->setMaxLength(2);
    m_periods->setMaximumWidth(40);
    m_periods->setToolTip(QStringLiteral("加载近期开奖数据"));
    auto* go = MakeButton(QStringLiteral("GO"), QStringLiteral("goButton"));
    auto* clear = MakeButton(QStringLiteral("全清(&C)"), QStringLiteral("clearButton"));
    auto* ok = MakeButton(QStringLiteral("确定(&D)"), QStringLiteral("confirmButton"));
    connect(go, &QPushButton::clicked, this, &PatternPickerWindow::markRecent);
    connect(clear, &QPushButton::clicked, this, [this] { setTicked({}); });
    connect(ok, &QPushButton::clicked, this, &PatternPickerWindow::confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("近期：")));
    buttons->addWidget(m_periods);
    buttons->addWidget(go);
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns nullptr and creates no window when the text names no known kind; otherwise the window
// has no parent, is shown, raised and activated, and is returned at once.
PatternPickerWindow* PatternPickerWindow::open(AppServices& services, const QString& pickerKind, QPlainTextEdit* target)
{
    const auto kind = makers::PickerKindOf(pickerKind.toStdString());
    if (!kind)
        return nullptr;
    auto* picker = new PatternPickerWindow(services, *kind, target);
    picker->show();
    picker->raise();
    picker->activateWindow();
    return picker;
}

QStringList PatternPickerWindow::tickedPatterns() const
{
    QStringList ticked;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked.append(m_list->item(i)->text());
    }
    return ticked;
}

// Ticks exactly the given patterns and unticks the rest, matched by item text; names not in the
// list are ignored, and an empty vector unticks everything (the 全清 button).
void PatternPickerWindow::setTicked(const std::vector<std::string>& patterns)
{
    QStringList on;
    for (const auto& p : patterns)
        on.append(Q(p));
    for (int i = 0; i < m_list->count(); ++i) {
        auto* item = m_list->item(i);
        item->setCheckState(on.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// A bad count shows an error, keeps the ticks and puts the focus back in the field. A valid count
// clears the ticks before reading, so a missing database or a failed marking leaves the list empty
// with only an information message.
void PatternPickerWindow::markRecent()
{
    const auto count = makers::PickerPeriodCount(m_periods->text().toStdString());
    if (!count.ok()) {
        m_services.messages.show(this, QStringLiteral("错误"), Q(count.error().message), MessageIcon::Error);
        m_periods->setFocus();
        return;
    }
    setTicked({});
    std::vector<std::string> numbers;
    try {
        if (!m_services.configDb)
            throw std::runtime_error("没有打开开奖数据库。");
        for (const auto& draw : m_services.configDb->recentDraws(*count))
            numbers.push_back(draw.number);
    } catch (const std::exception& e) {
        m_services.messages.show(this, QStringLiteral("提示"), QString::fromUtf8(e.what()), MessageIcon::Information);
        return;
    }
    const auto marked = makers::MarkRecentPatterns(m_kind, numbers);
    if (!marked.ok()) {
        m_services.messages.show(this, QStringLiteral("提示"), Q(marked.error().message), MessageIcon::Information);
        return;
    }
    setTicked(*marked);
}

// When ConfirmPatterns gives no text, or the box no longer exists, the box keeps its text; the
// picker closes in every case.
void PatternPickerWindow::confirm()
{
    std::vector<std::string> ticked;
    for (const auto& pattern : tickedPatterns())
        ticked.push_back(pattern.toStdString());
    const auto joined = makers::ConfirmPatterns(ticked);
    if (joined && m_target)
        m_target->setPlainText(Q(*joined));
    close();
}

} // namespace qinglan::app
