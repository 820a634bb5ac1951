/*
 * Browses plans. Selectors choose a source, a line and a play; a fixed grid of list entries has
 * paging links, and a rank chart lies over the grid. changeSource, showPlanRanking, showPlayList
 * and showPlayRanking ask the plan service for a list. Each reply is dropped unless the same
 * source and list mode are still chosen, and fillGrid keeps each entry whole under kEntryRole
 * beside its bounded text. A click, Enter or a refresh tick goes through requestCell: it numbers
 * the request with m_contentSerial, routes it by source and list mode, and onPlanReply reads the
 * body on m_replyReading before showPlanReply shows it if no newer request was made. The convert
 * link turns the shown plan's waiting numbers into bets. start loads the first list.
 */
#include "PlanBrowser.h"

#include "ContentPane.h"
#include "PlanServiceClient.h"
#include "RankChart.h"
#include "plans/PlanConversion.h"
#include "text/TextUtil.h"
#include "shell/LinkLabel.h"
#include "shell/WindowChrome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace qinglan::app {
namespace {

QColor ToColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Gives the CSS form used in the grid's style sheet; for example, red 1, green 2, blue 3 gives
// "rgb(1, 2, 3)".
QString CssColor(Rgb rgb)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(rgb.red).arg(rgb.green).arg(rgb.blue);
}

// Rows at least 500 twips high.
constexpr int kMinimumRowHeightPx = 33;

// A cell shows a bounded text; the list entry it stands for is kept whole beside it.
constexpr int kEntryRole = Qt::UserRole;
// The most characters of a failure the chart's status line quotes.
constexpr std::size_t kStatusChars = 160;
// The longest number text converted on the window's thread: a plan's is a few dozen characters.
constexpr std::size_t kQuickConversionBytes = 256;
// The most bets converted on the window's thread, counted before: every number of a width, what
// a filtering kind gives at most, built in milliseconds.
constexpr std::int64_t kQuickConversionBets = 100000;

// Paints each cell's entry as FitGridEntry fits it into the cell.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the painted text changes: the item keeps its whole text, and the fitted form is
    // computed anew for each paint from the cell's current width.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        // The text loses the focus-frame margin plus one pixel on each side; for example, a margin
        // of 2 in a 100 px cell leaves 94 px.
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, option->widget) + 1);
        option->text = FitGridEntry(option->text, option->fontMetrics, option->rect.width() - margins);
    }
};

} // namespace

// A plan reply read for the pane: what to show and the whole text behind it, or why it failed.
struct PlanReplyView
{
    // A non-empty error means the read failed; the other fields then keep their defaults and are
    // not used.
    QString error;
    ContentOutcome::Kind kind = ContentOutcome::Kind::KeepWaiting;
    // The whole plan text, kept for conversion and for the refresh's comparison; shown is the
    // bounded form put on screen.
    std::string text;
    QString shown;
};

namespace {

// Reads a plan reply. Called off the window's thread: a reply may be megabytes of hostile text,
// and decoding, cutting and bounding it takes time the window must not lose.
PlanReplyView ReadPlanReply(ContentRoute route, int status, const QByteArray& body)
{
    // Line servers answer in gb2312, read as its superset GB18030.
    const QString decoded = route == ContentRoute::GiftPage ? QStringDecoder("GB18030").decode(body)
                                                            : QString::fromUtf8(body);
    // The HTTP status goes in with the text, so a non-200 answer is judged by PlanTextFromReply
    // rather than rejected beforehand.
    auto outcome = PlanTextFromReply(route, status, decoded.toStdString());
    PlanReplyView view;
    if (!outcome) {
        view.error = Q(outcome.error().message);
        return view;
    }
    view.kind = outcome->kind;
    // The shown text is made before the whole text is moved out of outcome; the other order would
    // bound a moved-from string.
    view.shown = Q(PaneDisplayText(outcome->text));
    view.text = std::move(outcome).value().text;
    return view;
}

} // namespace

// When the text ends in a bracketed part that does not start it, the bracket is kept whole and
// only the name before it is elided. For example, "LongPlanName[85%]" in a narrow cell becomes
// something like "LongP…[85%]". Any other text is elided at its right end. When the bracket alone
// is wider than the cell, the name is given zero width.
QString FitGridEntry(const QString& text, const QFontMetrics& metrics, int width)
{
    const qsizetype open = text.lastIndexOf(QLatin1Char('['));
    // open is -1 when there is no '[' and 0 when the text starts with one; both cases fall back to
    // plain eliding.
    if (open <= 0 || !text.endsWith(QLatin1Char(']')))
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString rate = text.mid(open);
    const int room = width - metrics.horizontalAdvance(rate);
    return metrics.elidedText(text.left(open), Qt::ElideRight, std::max(0, room)) + rate;
}

PlanBrowser::PlanBrowser(AppServices& services, PaneControls controls, LatestSerial latestSerial, QWidget* parent)
    : QWidget(parent), m_services(services), m_controls(controls), m_latestSerial(std::move(latestSerial))
{
    setObjectName(QStringLiteral("planBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* selectors = new QHBoxLayout;
    m_sourceBox = new QComboBox(this);
    m_sourceBox->setObjectName(QStringLiteral("sourceBox"));
    m_sourceBox->setAccessibleName(QStringLiteral("计划来源"));
    // source() casts the box's index into PlanSource, so the order of these items must follow that
    // enum.
    m_sourceBox->addItems({QStringLiteral("青岚排名计划1"), QStringLiteral("青岚排名计划2"), QStringLiteral("泓渊阁计划(赠送)")});
    m_lineBox = new QComboBox(this);
    m_lineBox->setObjectName(QStringLiteral("lineBox"));
    m_lineBox->setAccessibleName(QStringLiteral("线路"));
    m_lineBox->addItems({QStringLiteral("线路一"), QStringLiteral("线路二"), QStringLiteral("线路三"), QStringLiteral("线路四")});
    // The line box is for the gift source only; changeSource shows or hides it.
    m_lineBox->hide();
    m_playBox = new QComboBox(this);
    m_playBox->setObjectName(QStringLiteral("playBox"));
    m_playBox->setAccessibleName(QStringLiteral("玩法"));
    SetDropDownHeight(m_playBox, 460);
    selectors->addWidget(m_sourceBox);
    selectors->addWidget(m_lineBox);
    selectors->addWidget(m_playBox, 1);
    layout->addLayout(selectors);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(made);
        return made;
    };
    m_planListButton = button("planListButton", QStringLiteral("青岚计划"));
    m_planRankingButton = button("planRankingButton", QStringLiteral("计划排名"));
    m_playRankingButton = button("playRankingButton", QStringLiteral("玩法排名"));
    m_chartCheck = new QCheckBox(QStringLiteral("K线"), this);
    m_chartCheck->setObjectName(QStringLiteral("chartCheck"));
    buttons->addWidget(m_chartCheck);
    layout->addLayout(buttons);

    // The grid has a fixed size. Its items are made once below and only rewritten afterwards, so
    // item() is never null for a cell inside the grid.
    m_grid = new QTableWidget(kGridRows, kGridColumns, this);
    m_grid->setObjectName(QStringLiteral("planGrid"));
    m_grid->setAccessibleName(QStringLiteral("计划列表"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setMinimumSectionSize(kMinimumRowHeightPx);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every cell one line, cut so that a ranking's rate at the end stays in sight; its tool tip
    // tells the whole name.
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setItemDelegate(new GridCellDelegate(m_grid));
    // The chosen cell shows its own colours; a selection would paint over them.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { background: %1; gridline-color: %2; }")
                              .arg(CssColor(kGridBackground), CssColor(kGridLines)));
    QFont cellFont = m_grid->font();
    cellFont.setPointSize(10);
    // Every cell gets its item here, before clearGrid, which dereferences each item without a
    // check.
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(cellFont);
            m_grid->setItem(row, column, item);
        }
    }
    clearGrid();
    // Through this filter, a resize or move of the grid re-places the chart, and Return or Enter
    // opens the current cell.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto* paging = new QHBoxLayout;
    paging->addStretch();
    for (const auto& [name, text, link] :
         {std::tuple{"firstPageLink", "首页", PagingLink::First}, std::tuple{"previousPageLink", "上页", PagingLink::Previous},
          std::tuple{"nextPageLink", "下页", PagingLink::Next}, std::tuple{"lastPageLink", "尾页", PagingLink::Last}}) {
        auto* label = MakeLink(QString::fromUtf8(text), QColor(84, 81, 211), QString::fromLatin1(name), this);
        // The init-capture copies link, because a structured binding cannot be captured by name
        // before C++20.
        connect(label, &QLabel::linkActivated, this, [this, link = link] { turnPage(link); });
        paging->addWidget(label);
    }
    layout->addLayout(paging);

    // Plan names come from the network: the label shows them as text, never as markup.
    if (m_controls.currentPlanLabel)
        m_controls.currentPlanLabel->setTextFormat(Qt::PlainText);

    // The chart lies over chartParent when one is given and over the browser otherwise; the filter
    // on that parent keeps the chart placed as the parent changes.
    QWidget* chartParent = m_controls.chartParent ? m_controls.chartParent : this;
    m_chart = new RankChart(*m_services.planService, chartParent);
    m_chart->hide();
    chartParent->installEventFilter(this);
    connect(m_chart, &RankChart::widthToggled, this, &PlanBrowser::placeChart);

    // The refresh timer is only set up here; startRefresh starts it, and showPlanReply stops it
    // once new content appears.
    m_refreshTimer.setInterval(PlanRefresh::kIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PlanBrowser::tickRefresh);

    connect(m_sourceBox, &QComboBox::currentIndexChanged, this, &PlanBrowser::changeSource);
    // The plan-list button reloads the same way as a change of source, resetting the list mode for
    // own sources.
    connect(m_planListButton, &QPushButton::clicked, this, &PlanBrowser::changeSource);
    connect(m_planRankingButton, &QPushButton::clicked, this, &PlanBrowser::showPlanRanking);
    connect(m_playRankingButton, &QPushButton::clicked, this, &PlanBrowser::showPlayList);
    // An index of -1, which an empty box gives, asks for nothing.
    connect(m_playBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            showPlayRanking();
    });
    connect(m_chartCheck, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked) {
            placeChart();
            m_chart->show();
            m_chart->raise();
        } else {
            m_chart->hide();
        }
    });
    // A new chart period redraws the chart only once a play is chosen.
    connect(m_chart->periodBox(), &QComboBox::currentIndexChanged, this, [this] {
        if (!currentPlay().isEmpty())
            redrawChart(ChartRedraw::AfterPlay);
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { openCell({row, column}); });
    if (m_controls.convertLink)
        connect(m_controls.convertLink, &QLabel::linkActivated, this, &PlanBrowser::convertWaitingPlan);
}

void PlanBrowser::start()
{
    changeSource();
}

PlanSource PlanBrowser::source() const
{
    // The index is clamped to 0..2, so an empty box, index -1, is read as the first source.
    return static_cast<PlanSource>(std::clamp(m_sourceBox->currentIndex(), 0, 2));
}

void PlanBrowser::changeSource()
{
    m_chart->hide();
    setConversionEnabled(false);
    // Every source but the gift one is an own source: it gets the list, ranking and chart
    // controls, while the gift source gets the line box.
    const bool own = source() != PlanSource::Gift;
    m_lineBox->setVisible(!own);
    for (QWidget* control : {static_cast<QWidget*>(m_planListButton), static_cast<QWidget*>(m_planRankingButton),
                             static_cast<QWidget*>(m_playRankingButton), static_cast<QWidget*>(m_chartCheck),
                             static_cast<QWidget*>(m_playBox)})
        control->setVisible(own);
    {
        // The play box is emptied without emitting signals; because it is empty, showPlayList
        // fetches and fills the plays again for the new source.
        const QSignalBlocker quiet(m_playBox);
        m_playBox->clear();
    }
    // The gift source keeps whatever list mode was set before.
    if (own)
        m_listMode = ListMode::PlanList;
    // The page is kept across sources, but never past the last page of the one chosen now.
    m_page = std::min(m_page, PageCountOf(source()));
    requestSourceList();
}

void PlanBrowser::requestSourceList()
{
    const PlanSource from = source();
    QPointer<PlanBrowser> self(this);
    // The reply is dropped if the browser is gone or another source was chosen while the request
    // was out.
    m_services.planService->fetchPlanList(from, m_page, m_services.currentUser, [self, from](const net::NetReply& reply) {
        if (!self || self->source() != from)
            return;
        if (!reply.ok) {
            self->reportListFailure(reply.error);
            return;
        }
        const bool gift = from == PlanSource::Gift;
        const auto payload = ListPayload(from, gift ? ListKind::GiftList : ListKind::PlanList, reply.body.toStdString());
        if (!payload) {
            self->reportListFailure(Q(payload.error().message));
            return;
        }
        const GridList list = ParseGridList(payload.value(), gift);
        self->fillGrid(list);
        // The gift list's paths are stored so that the GiftPage route can find the path of a
        // clicked cell.
        if (gift)
            self->m_giftPaths = list.paths;
        // A list longer than the grid still fills the grid with what fits; the overflow message is
        // shown after that.
        if (list.overflow)
            self->reportListFailure(Q(list.overflow->message));
    });
}

void PlanBrowser::showPlanRanking()
{
    setConversionEnabled(false);
    m_listMode = ListMode::PlanRanking;
    m_chart->hide();
    const PlanSource from = source();
    QPointer<PlanBrowser> self(this);
    m_services.planService->fetchPlanRanking(from, m_page, m_services.clock.now(), [self, from](const net::NetReply& reply) {
        // The reply is dropped unless the same source is still chosen and the plan ranking is
        // still the mode.
        if (!self || self->source() != from || self->m_listMode != ListMode::PlanRanking)
            return;
        if (!reply.ok) {
            self->reportListFailure(reply.error);
            return;
        }
        const auto payload = ListPayload(from, ListKind::PlanRanking, reply.body.toStdString());
        // A payload that cannot be read becomes an empty list: the grid is cleared and no message
        // is shown.
        const GridList list = ParseGridList(payload.valueOr({}), false);
        self->fillGrid(list);
        if (list.overflow)
            self->reportListFailure(Q(list.overflow->message));
    });
}

void PlanBrowser::showPlayList()
{
    m_listMode = ListMode::PlayRanking;
    const PlanSource from = source();
    QPointer<PlanBrowser> self(this);
    m_services.planService->fetchPlayList(from, m_services.currentUser, [self, from](const net::NetReply& reply) {
        if (!self || self->source() != from || self->m_listMode != ListMode::PlayRanking)
            return;
        if (!reply.ok) {
            self->reportListFailure(reply.error);
            return;
        }
        const auto payload = ListPayload(from, ListKind::PlayList, reply.body.toStdString());
        if (!payload) {
            self->reportListFailure(Q(payload.error().message));
            return;
        }
        // The plays are fetched on each call, but the box is filled only when it is empty; later
        // replies for the same source only reload the ranking.
        if (self->m_playBox->count() == 0) {
            const QSignalBlocker quiet(self->m_playBox);
            for (const auto& play : ParsePlayList(payload.value()))
                // The box shows a play's name bounded; the whole name goes into the requests.
                self->m_playBox->addItem(Q(ElideForDisplay(play, kCellTextChars)), Q(play));
            // The first play is chosen without a signal, and the ranking is then loaded once, by
            // the explicit call below.
            self->m_playBox->setCurrentIndex(self->m_playBox->count() > 0 ? 0 : -1);
        }
        self->showPlayRanking();
        // Only the first ranked source has a chart.
        if (from == PlanSource::Ranked1)
            self->showChartIfTicked();
    });
    clearGrid();
}

void PlanBrowser::showPlayRanking()
{
    const QString play = currentPlay();
    if (play.isEmpty())
        return;
    m_listMode = ListMode::PlayRanking;
    // A new play ranking always starts at page 1.
    m_page = 1;
    const PlanSource from = source();
    QPointer<PlanBrowser> self(this);
    // Failures of the play ranking are left unreported; the user picks the play again.
    m_services.planService->fetchPlayRanking(
        from, m_services.currentUser, play,
        [self, from, play](const net::NetReply& reply) {
            // The reply is also dropped when another play was chosen while it was on its way.
            if (!self || !reply.ok || self->source() != from || self->m_listMode != ListMode::PlayRanking ||
                self->currentPlay() != play)
                return;
            const auto payload = ListPayload(from, ListKind::PlayRanking, reply.body.toStdString());
            const GridList list = ParseGridList(payload.valueOr({}), true);
            self->fillGrid(list);
            // These paths serve the OwnPlanPage route when a cell of this ranking is clicked.
            self->m_playPaths = list.paths;
            self->redrawChart(ChartRedraw::AfterPlay);
        },
        &m_playChannel);
}

void PlanBrowser::showChartIfTicked()
{
    if (!m_chartCheck->isChecked())
        return;
    placeChart();
    m_chart->show();
    m_chart->raise();
}

void PlanBrowser::turnPage(PagingLink link)
{
    // Paging decides the next page and what to reload; Nothing leaves both the page and the grid
    // as they are.
    const PagingStep step = Paging(source(), m_listMode, m_page, link);
    if (step.reload == PagingStep::Reload::Nothing)
        return;
    m_page = step.page;
    if (step.reload == PagingStep::Reload::PlanRanking)
        showPlanRanking();
    else
        changeSource();
}

QString PlanBrowser::currentPlay() const
{
    // An item put in without its whole name beside it is its own text.
    const QVariant whole = m_playBox->currentData();
    return whole.isValid() ? whole.toString() : m_playBox->currentText();
}

// Each cell's text, whole entry, tip and colours are reset. requestCell ignores a cell whose entry
// is empty, so a cleared cell cannot be opened; m_selected is not reset here.
void PlanBrowser::clearGrid()
{
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            QTableWidgetItem* item = m_grid->item(row, column);
            item->setText(QString());
            item->setData(kEntryRole, QVariant());
            item->setToolTip(QString());
            item->setBackground(ToColor(kGridBackground));
            item->setForeground(ToColor(kGridText));
        }
    }
}

void PlanBrowser::fillGrid(const GridList& list)
{
    clearGrid();
    for (std::size_t i = 0; i < list.cells.size(); ++i) {
        // Entry i goes to the cell that CellOfEntry gives for i.
        const GridCell cell = CellOfEntry(static_cast<int>(i));
        const std::string& entry = list.cells[i];
        QTableWidgetItem* item = m_grid->item(cell.row, cell.column);
        item->setText(Q(CellDisplayText(entry)));
        item->setData(kEntryRole, Q(entry));
        // Names come from the network: the tip shows them as text, never as markup.
        item->setToolTip(Qt::convertFromPlainText(Q(PlanToolTip(entry))));
    }
}

// QTableWidget::item returns null for a cell outside the grid; such a cell is skipped.
void PlanBrowser::paintCell(GridCell cell, bool chosen)
{
    QTableWidgetItem* item = m_grid->item(cell.row, cell.column);
    if (!item)
        return;
    item->setBackground(ToColor(chosen ? kChosenCellBackground : kGridBackground));
    item->setForeground(ToColor(chosen ? kChosenCellText : kGridText));
}

void PlanBrowser::openCell(GridCell cell)
{
    requestCell(cell, Asker::User);
}

// The old chosen cell is repainted plain and the new one marked, and the pane shows a waiting
// text. The request takes the next serial, and every older reply is then ignored. The route, and
// whether conversion is allowed, both come from the source and the list mode.
void PlanBrowser::requestCell(GridCell cell, Asker asker)
{
    QTableWidgetItem* item = m_grid->item(cell.row, cell.column);
    const QString cellText = item ? item->data(kEntryRole).toString() : QString();
    if (cellText.isEmpty())
        return;
    paintCell(m_selected, false);
    paintCell(cell, true);
    m_selected = cell;
    m_planChosen = true;
    // An entry from the network may be megabytes long: it is converted once, and shown bounded.
    const std::string entry = cellText.toStdString();
    // The waiting text stays until a reply or a failure replaces it; failContent looks for
    // kWaitingMark in it.
    m_controls.pane->showPlainText(Q(WaitingText(entry)));

    const PlanSource from = source();
    const QString play = currentPlay();
    const ContentRequest request{++m_contentSerial, asker, ContentRouteOf(from, m_listMode),
                                 ConversionAllowed(from, m_listMode), play};
    setConversionEnabled(request.convertible);
    if (m_controls.currentPlanLabel) {
        const QString label =
            Q(CurrentPlanLabel(from, m_sourceBox->currentText().toStdString(), m_listMode, play.toStdString(), entry));
        m_controls.currentPlanLabel->setText(label);
        // The label may be cut to its width: its tip tells it whole, as text.
        m_controls.currentPlanLabel->setToolTip(Qt::convertFromPlainText(label));
    }

    // A plan name is needed by every route except the two that use stored paths; for those, a
    // missing name is not an error.
    const auto requested = RequestedPlanName(entry);
    if (!requested && request.route != ContentRoute::OwnPlanPage && request.route != ContentRoute::GiftPage)
        return failContent(request, Q(requested.error().message));
    const QString planName = requested ? Q(requested.value()) : QString();
    const QString& user = m_services.currentUser;
    net::PlanServiceClient& service = *m_services.planService;
    QPointer<PlanBrowser> self(this);
    // Every route ends in this handler, which forwards to onPlanReply only while the browser
    // exists.
    const auto handle = [self, request](const net::NetReply& reply) {
        if (self)
            self->onPlanReply(request, reply);
    };
    switch (request.route) {
    case ContentRoute::OwnPlanPage: {
        const auto path = PathOfCell(m_playPaths, cell);
        if (!path)
            return failContent(request, Q(path.error().message));
        service.fetchOwnPlanPage(Q(path.value()), handle);
        break;
    }
    case ContentRoute::OwnContentAddress:
        // This route has two steps: first the page address, then the page. A newer request made in
        // between stops the second step.
        service.fetchContentAddress(user, planName, [self, request, handle](const net::NetReply& reply) {
            if (!self || request.serial != self->m_contentSerial)
                return;
            if (!reply.ok)
                return self->failContent(request, reply.error);
            const auto address = PlanPageAddress(reply.body.toStdString());
            if (!address)
                return self->failContent(request, Q(address.error().message));
            self->m_services.planService->fetchPlanPageAt(QUrl(Q(address.value())), handle);
        });
        break;
    case ContentRoute::SecondPlayContent:
    case ContentRoute::SecondListContent:
        service.fetchSecondPlan(user, m_listMode, planName, play, handle);
        break;
    case ContentRoute::GiftPage: {
        const auto path = PathOfCell(m_giftPaths, cell);
        if (!path)
            return failContent(request, Q(path.error().message));
        // The line box's index picks the line for the gift request.
        service.fetchGiftPlan(m_lineBox->currentIndex(), Q(path.value()), user, handle);
        break;
    }
    }
}

void PlanBrowser::onPlanReply(const ContentRequest& request, const net::NetReply& reply)
{
    if (request.serial != m_contentSerial)
        return; // a newer plan was asked for meanwhile
    // No HTTP answer at all (or one cut short): a failure; an HTTP status is read below.
    if (reply.status == 0 || (reply.status == 200 && !reply.ok))
        return failContent(request, reply.error);
    // Decoding and bounding run on the job's thread; the second callback shows the result.
    m_replyReading.start(
        [route = request.route, status = reply.status, body = reply.body] {
            // The route, status and body are captured by value, so the worker uses its own copies
            // rather than the reply.
            return std::make_shared<PlanReplyView>(ReadPlanReply(route, status, body));
        },
        [this, request](const std::shared_ptr<PlanReplyView>& view) { showPlanReply(request, std::move(*view)); });
}

void PlanBrowser::showPlanReply(const ContentRequest& request, PlanReplyView view)
{
    // The serial is checked again here, because a newer request may have been made while the body
    // was being read.
    if (request.serial != m_contentSerial)
        return;
    if (!view.error.isEmpty())
        return failContent(request, view.error);
    bool newContent = false;
    // Text replaces the pane's plan and records its play for conversion. Updating only shows a
    // notice. KeepWaiting leaves the pane as it is. Either of the last two then compares the plan
    // text already held.
    if (view.kind == ContentOutcome::Kind::Text) {
        newContent = m_refresh.contentShown(view.text);
        m_controls.pane->showPlanText(std::move(view.text), view.shown);
        m_shownPlay = request.play;
        // The link follows the plan shown, also when a list was chosen while it was on its way.
        setConversionEnabled(request.convertible);
    } else {
        if (view.kind == ContentOutcome::Kind::Updating)
            m_controls.pane->showPlainText(view.shown);
        newContent = m_refresh.contentShown(m_controls.pane->planText());
    }

    // New content ends the refresh. On the first ranked source's play ranking, the chart is
    // redrawn as well, and the request's asker decides how a chart failure is reported.
    if (newContent) {
        m_refreshTimer.stop();
        if (source() == PlanSource::Ranked1 && m_listMode == ListMode::PlayRanking)
            redrawChart(request.asker == Asker::User ? ChartRedraw::AfterPlan : ChartRedraw::AfterRefresh);
    }
    // This is emitted for every reply read up to here, whether or not its content is new.
    emit planReplyRead();
}

void PlanBrowser::failContent(const ContentRequest& request, const QString& description)
{
    // A failure of the user's request is shown as a message. A refresh failure only replaces the
    // pane's text, and only while that text is still the waiting text, so a plan already shown
    // stays.
    if (request.asker == Asker::User)
        return failContent(description);
    // The refresh tries again on its next tick; until then the pane says why it waits.
    if (m_controls.pane->text().contains(Q(kWaitingMark)))
        m_controls.pane->showPlainText(Q(RefreshFailureNote(description.toStdString())));
}

void PlanBrowser::failContent(const QString& description)
{
    // The waiting text is cleared; a plan already shown stays. The message adds the retry hint
    // after a blank line.
    if (m_controls.pane->text().contains(Q(kWaitingMark)))
        m_controls.pane->clear();
    m_services.messages.show(window(), QStringLiteral("错误"), description + QStringLiteral("\r\n\r\n") + Q(kRetryHint),
                             MessageIcon::Error);
}

void PlanBrowser::reportListFailure(const QString& description)
{
    m_services.messages.show(window(), QStringLiteral("错误"), description, MessageIcon::Error);
}

void PlanBrowser::setConversionEnabled(bool enabled)
{
    if (m_controls.convertLink)
        SetLinkEnabled(m_controls.convertLink, enabled);
}

bool PlanBrowser::conversionEnabled() const
{
    // With no convert link, conversion always counts as disabled.
    return m_controls.convertLink && m_controls.convertLink->isEnabled();
}

void PlanBrowser::convertWaitingPlan()
{
    if (!conversionEnabled())
        return;
    // The whole plan text, not its bounded view; the pane is left as it is when nothing waits.
    const auto numbers = ExtractWaitingNumbers(m_controls.pane->planText());
    if (!numbers) {
        // Having no waiting plan is shown as a notice; every other failure is shown as an error.
        if (numbers.error().message == kNoWaitingPlanMessage)
            m_services.messages.show(window(), QStringLiteral("提示"), Q(kNoWaitingPlanMessage), MessageIcon::Information);
        else
            m_services.messages.show(window(), QStringLiteral("错误"), Q(numbers.error().message), MessageIcon::Error);
        return;
    }
    // The play of the plan shown, which the play box may have left since.
    std::string play = m_shownPlay.toStdString();
    const auto conversion = m_conversion.ask();
    // A plan's number text is a few dozen characters, converted at once. A longer one (a hostile
    // server's megabytes), or a short one counted first to give more bets than any filter does (a
    // multiple of a hundred characters gives a million), is converted off the window's thread,
    // and its result shown only while the pane still holds the plan it came from.
    if (numbers->size() <= kQuickConversionBytes && PlanBetsAtMost(play, numbers.value()) <= kQuickConversionBets) {
        auto bets = ConvertPlanToBets(play, numbers.value());
        showConversion(bets);
        return;
    }
    m_conversion.run(
        conversion,
        [play = std::move(play), text = std::move(numbers).value()] {
            return std::make_shared<Result<std::string>>(ConvertPlanToBets(play, text));
        },
        [this, content = m_contentSerial](const std::shared_ptr<Result<std::string>>& bets) {
            if (content == m_contentSerial)
                showConversion(*bets);
        });
}

void PlanBrowser::showConversion(Result<std::string>& bets)
{
    if (!bets) {
        m_services.messages.show(window(), QStringLiteral("错误"), Q(bets.error().message), MessageIcon::Error);
        return;
    }
    // The bet count is taken before the text is moved into the pane.
    const std::int64_t count = BetListCount(bets.value());
    m_controls.pane->showBets(std::move(bets).value(), count);
}

void PlanBrowser::redrawChart(ChartRedraw when)
{
    const QString play = currentPlay();
    if (play.isEmpty())
        return;
    QPointer<PlanBrowser> self(this);
    // When no latest-serial callback was given, the chart is drawn with serial 0.
    m_chart->draw(play, m_latestSerial ? m_latestSerial() : 0, [self, when](const QString& failure) {
        if (!self)
            return;
        if (failure.isEmpty()) {
            // After a play change that drew successfully, focus moves to the visible chart's inner
            // widget.
            if (when == ChartRedraw::AfterPlay && self->m_chart->isVisible())
                self->m_chart->findChild<QWidget*>(QStringLiteral("rankChart"))->setFocus();
            return;
        }
        // Failures after the user's own plan request appear as an error message; after a play
        // change or a refresh, they appear in the chart's status line, bounded to kStatusChars
        // characters.
        if (when == ChartRedraw::AfterPlan)
            self->failContent(failure);
        else
            self->m_chart->showStatus(
                QStringLiteral("走势图未能更新：") + Q(ElideForDisplay(failure.toStdString(), kStatusChars)));
    });
}

void PlanBrowser::startRefresh()
{
    // The refresh state is reset before the timer starts, so the first tick sees a fresh count.
    m_refresh.start();
    m_refreshTimer.start();
}

void PlanBrowser::tickRefresh()
{
    // m_refresh decides whether this tick is due; nothing is asked for before the user has chosen
    // a plan.
    if (!m_refresh.tick() || !m_planChosen)
        return;
    // A plan still on its way, the user's or the last tick's, is left to arrive.
    if (m_services.planService->contentChannel().busy())
        return;
    // The refresh re-asks for the chosen cell as Refresh, so its failures stay in the pane and no
    // message box is opened.
    requestCell(m_selected, Asker::Refresh);
}

void PlanBrowser::placeChart()
{
    QWidget* parent = m_chart->parentWidget();
    // The grid's rectangle in the chart parent's coordinates; the narrow chart covers exactly
    // this.
    const QRect grid(m_grid->mapTo(parent, QPoint(0, 0)), m_grid->size());
    if (m_chart->isWide()) {
        // 90 twips from the window's left, 210 twips narrower than it.
        m_chart->setGeometry(6, grid.top(), std::max(0, parent->width() - 14), grid.height());
    } else {
        m_chart->setGeometry(grid);
    }
    if (m_chart->isVisible())
        m_chart->raise();
}

bool PlanBrowser::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The chart follows every change in size, position, visibility or layout of the grid and of
    // its own parent.
    if (m_chart && (watched == m_grid || watched == m_chart->parentWidget()) &&
        (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::LayoutRequest))
        placeChart();
    if (watched == m_grid && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return or Enter opens the current cell, as a click would, and the event is consumed.
            openCell({m_grid->currentRow(), m_grid->currentColumn()});
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qinglan::app
