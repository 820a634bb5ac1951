/*
 * Lays out the bet checking window: position toggles and a period count as conditions, a bets box
 * with a live count, a hidden progress bar and a read-only result box with copy and clear links.
 * verify() validates the input and reads the chosen number of newest draws on the window's thread,
 * then hands positions, bets and draws to m_job, whose worker runs VerifyBets and reports progress
 * through the handlers set at the end of the constructor. finish() restores the controls, writes
 * the report, the cancel note or a failure message, and emits verificationFinished. The cancel
 * button is visible only while a check runs, and the verify button is disabled for that time.
 */
#include "VerificationWindow.h"

#include "makers/MakerWidgets.h"
#include "makers/RecentDraws.h"
#include "makers/ToolLook.h"
#include "makers/Verification.h"
#include "shell/AppServices.h"
#include "shell/LinkLabel.h"
#include "shell/ToggleButton.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qinglan::app {

namespace {

// A check shorter than this never shows its progress bar.
constexpr int kProgressDelayMs = 150;

} // namespace

VerificationWindow::VerificationWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{.minimise = false}, parent), m_services(services),
      m_periods(new QComboBox), m_bets(new QPlainTextEdit),
      m_betsCount(new QLabel(QStringLiteral("待验证号码：0 注"))),
      m_verify(new QPushButton(QStringLiteral("开始验证"))),
      m_cancel(new QPushButton(QStringLiteral("取消验证"))), m_progress(new QProgressBar),
      m_result(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("VerificationWindow"));
    setToolName(QStringLiteral("奖号验证"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ApplyToolLook(content());

    auto* conditions = MakeToolGroup(QStringLiteral(" 验证条件 "), QStringLiteral("conditionsGroup"));
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(new QLabel(QStringLiteral("位数：")));
    // The toggles come back in order; verify turns toggle i into the digit '1' + i.
    m_positions = AddLastThreePositionToggles(positionRow);
    positionRow->addSpacing(12);
    positionRow->addWidget(new QLabel(QStringLiteral("验证期数：")));
    m_periods->setObjectName(QStringLiteral("periodsBox"));
    m_periods->setAccessibleName(QStringLiteral("验证期数"));
    // Each item carries its period count as data; verify reads it with currentData, not from the
    // label text.
    for (int periods : kVerificationPeriods)
        m_periods->addItem(QStringLiteral("%1期").arg(periods), periods);
    positionRow->addWidget(m_periods);
    positionRow->addStretch();
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->addLayout(positionRow);

    m_bets->setObjectName(QStringLiteral("betsEdit"));
    m_bets->setAccessibleName(QStringLiteral("待验证号码"));
    m_bets->setTabChangesFocus(true);
    m_betsCount->setObjectName(QStringLiteral("betsCountLabel"));
    connect(m_bets, &QPlainTextEdit::textChanged, this,
            [this] { m_betsCount->setText(Q(BetsCountLabel(m_bets->toPlainText().toStdString()))); });
    auto* clearBets = new QPushButton(QStringLiteral("清空"));
    clearBets->setObjectName(QStringLiteral("clearBetsButton"));
    connect(clearBets, &QPushButton::clicked, m_bets, &QPlainTextEdit::clear);
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    connect(m_verify, &QPushButton::clicked, this, &VerificationWindow::verify);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Hidden until setRunning(true) shows it.
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &VerificationWindow::cancel);
    auto* betsFooter = new QHBoxLayout;
    betsFooter->addWidget(m_betsCount);
    betsFooter->addStretch();
    betsFooter->addWidget(clearBets);
    betsFooter->addWidget(m_verify);
    betsFooter->addWidget(m_cancel);

    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("验证进度"));
    // Hidden until a check has run longer than kProgressDelayMs.
    m_progress->hide();
    m_result->setObjectName(QStringLiteral("resultEdit"));
    m_result->setAccessibleName(QStringLiteral("验证结果"));
    m_result->setReadOnly(true);
    // No wrapping keeps each line of the report on one screen line.
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* copy = MakeLink(QStringLiteral("复制结果"), kToolLinkColour, QStringLiteral("copyResultLink"), this);
    auto* clearResult = MakeLink(QStringLiteral("清空结果"), kToolLinkColour, QStringLiteral("clearResultLink"), this);
    connect(copy, &QLabel::linkActivated, this, [this] {
        const QString text = m_result->toPlainText();
        // A result of only blanks counts as empty, so nothing is copied and the clipboard is left
        // as it was.
        if (text.trimmed().isEmpty()) {
            m_services.messages.show(this, QStringLiteral("提示"), QStringLiteral("没有可复制的验证结果：验证结果是空的。"),
                                     MessageIcon::Information);
            return;
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        m_services.messages.show(this, QStringLiteral("提示"), QStringLiteral("验证结果已成功复制到剪切板。"),
                                 MessageIcon::Information);
    });
    connect(clearResult, &QLabel::linkActivated, m_result, &QPlainTextEdit::clear);
    auto* resultFooter = new QHBoxLayout;
    resultFooter->addStretch();
    resultFooter->addWidget(copy);
    resultFooter->addWidget(clearResult);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(conditions);
    layout->addWidget(m_bets, 2);
    layout->addLayout(betsFooter);
    layout->addWidget(m_progress);
    layout->addWidget(m_result, 3);
    layout->addLayout(resultFooter);

    // Progress from the worker reaches the bar only through these handlers; the range verify sets
    // is replaced once the worker sends its own.
    m_job.onProgressRange([this](int minimum, int maximum) { m_progress->setRange(minimum, maximum); });
    m_job.onProgress([this](int value) { m_progress->setValue(value); });
    setFixedSize(460, 560);
}

// The worker owns copies of everything it reads; the job tells it to stop early.
VerificationWindow::~VerificationWindow() = default;

void VerificationWindow::setRunning(bool running)
{
    // Disabling verify stops a second click from starting another check; verify also checks
    // isRunning itself.
    m_verify->setEnabled(!running);
    m_cancel->setVisible(running);
    // The bar is only hidden here; the delayed timer in verify is what shows it.
    if (!running)
        m_progress->hide();
}

void VerificationWindow::verify()
{
    // Guards against a second start while a check runs.
    if (m_job.isRunning())
        return;
    m_result->setPlainText(Q(kVerifyingText));
    // repaint paints the note at once, before the input check and the history read below hold up
    // the window's thread.
    m_result->repaint();

    std::string positionText;
    // With the first and third toggles on, positionText becomes "13".
    for (int i = 0; i < m_positions.size(); ++i) {
        if (m_positions.at(i)->isChecked())
            positionText += static_cast<char>('1' + i);
    }
    // No toggle on yields an empty PositionSet, left for CheckVerificationInput to report; parse
    // only ever sees the digits built above.
    const PositionSet positions = positionText.empty() ? PositionSet() : PositionSet::parse(positionText).value();
    std::string bets = m_bets->toPlainText().toStdString();
    if (const auto problem = CheckVerificationInput(positions, bets)) {
        // No bets is shown as an error, no position as a hint; both under 提示.
        const bool noBets = problem->message == kNoBetsMessage;
        m_services.messages.show(this, QStringLiteral("提示"), Q(problem->message),
                                 noBets ? MessageIcon::Error : MessageIcon::Information);
        return;
    }

    std::vector<HistoryDraw> draws;
    try {
        // The draws are read before the worker starts; a read failure clears the verifying note
        // and shows the reason under 错误.
        draws = ReadHistoryDraws(m_services, m_periods->currentData().toInt());
    } catch (const std::exception& e) {
        m_result->clear();
        m_services.messages.show(this, QStringLiteral("错误"), QString::fromStdString(e.what()), MessageIcon::Error);
        return;
    }

    setRunning(true);
    // The range is set here so the bar is right when the timer shows it, even before the worker's
    // first report.
    m_progress->setRange(0, static_cast<int>(draws.size()));
    m_progress->setValue(0);
    // The timer checks isRunning when it fires, and with this as context it is dropped if the
    // window is gone first.
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        if (m_job.isRunning())
            m_progress->show();
    });
    m_job.start(
        [positions, bets = std::move(bets), draws = std::move(draws)](JobControl& job) {
            job.setProgressRange(0, static_cast<int>(draws.size()));
            // VerifyBets calls this with the count done so far; returning false once cancel is
            // asked stops it early.
            const auto report = VerifyBets(positions, bets, draws, [&job](std::size_t done, std::size_t) {
                job.setProgress(static_cast<int>(done));
                return !job.cancelled();
            });
            // Both outcomes carry QString text, so finish needs nothing of the report's type.
            return report ? VerificationOutcome{true, Q(report->text())}
                          : VerificationOutcome{false, Q(report.error().message)};
        },
        [this](std::optional<VerificationOutcome> outcome) { finish(std::move(outcome)); });
}

void VerificationWindow::cancel()
{
    // Only asks the worker to stop; the controls change when finish runs.
    m_job.cancel();
}

// A cancelled check says so whatever its worker handed back.
void VerificationWindow::finish(std::optional<VerificationOutcome> outcome)
{
    setRunning(false);
    // An empty outcome is treated as cancelled too.
    if (!outcome || m_job.lastRunCancelled()) {
        m_result->setPlainText(Q(kVerificationCancelled));
    } else if (outcome->ok) {
        m_result->setPlainText(outcome->text);
    } else {
        // A failure clears the verifying note before its message is shown.
        m_result->clear();
        m_services.messages.show(this, QStringLiteral("提示"), outcome->text, MessageIcon::Information);
    }
    // Emitted on every path of finish, cancelled or not.
    emit verificationFinished();
}

} // namespace qinglan::app
