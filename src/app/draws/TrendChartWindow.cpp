/*
 * Shows the draw-history trend chart with its controls and exports it as a PNG. The periods box
 * and the numbers/shapes tab decide which tables are built, so changing them saves the choices and
 * starts a new build. Position, omissions and lines act directly on the model or the view. build()
 * reads the history on a worker job with its own read-only database connection, and showBuild()
 * applies the result only if the rows and shapes choices still match, rebuilding otherwise. The
 * status line holds a summary that hover text replaces while the pointer is over a cell, and an
 * export paints every row here before a save job writes the file.
 */
#include "TrendChartWindow.h"

#include "ConfigDb.h"
#include "TrendChartView.h"
#include "makers/MakerWidgets.h"
#include "makers/ToolLook.h"
#include "shell/AppServices.h"
#include "shell/FileDialogs.h"
#include "shell/SaveSteps.h"
#include "shell/ToggleButton.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qinglan::app {
namespace {

// Writes the image as PNG in one go: a failed write leaves no half file behind.
QString WritePng(const QImage& image, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an early
    // return leaves any existing file at the path unchanged.
    QSaveFile file(path);
    SaveSteps step;
    if (!step(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)))
        return step.failure();
    // The writer encodes into the save file rather than the path, so the PNG bytes reach the
    // target only through the same commit.
    QImageWriter writer(&file, "png");
    // An encoder's own fault (no PNG support) leaves errno as it was: its text says more then.
    if (!step(writer.write(image)))
        return file.error() == QFileDevice::NoError ? writer.errorString() : step.failure();
    // Only this commit makes the file appear at the path; a failure here still leaves the previous
    // file as it was.
    if (!step(file.commit()))
        return step.failure();
    // An empty string means success; exportImage's completion handler tests for exactly that.
    return QString();
}

} // namespace

// Builds the controls, restores the last choices from the settings, lays them out, connects them
// and starts the first build.
TrendChartWindow::TrendChartWindow(AppServices& services, QWidget* parent)
    : FramelessWindow(QString(), Options{}, parent), m_services(services),
      m_model(new TrendChartModel(this)), m_chart(new TrendChartView),
      m_periods(MakeList(QStringLiteral("periodsBox"), QStringLiteral("期数"))),
      m_position(MakeList(QStringLiteral("positionBox"), QStringLiteral("位置"))),
      m_omissions(new ToggleButton(QStringLiteral("遗漏"), QStringLiteral("yilou"), QStringLiteral("遗漏"))),
      m_lines(new ToggleButton(QStringLiteral("折线"), QStringLiteral("zhexian"), QStringLiteral("折线"))),
      m_tabs(new QTabBar), m_exportButton(new QPushButton(QStringLiteral("导出图片…"))), m_status(new StatusLine),
      m_chooser(nullptr)
{
    // A function-local static, so the chooser m_chooser points at outlives every window.
    static DialogFileChooser platformChooser;
    m_chooser = &platformChooser;
    setObjectName(QStringLiteral("TrendChartWindow"));
    setToolName(QStringLiteral("走势图"));
    ApplyToolLook(content());

    // Each item carries its row count as item data, which choice() reads back; the "全部" item
    // carries kMostTrendRows.
    for (int rows : kTrendRowChoices)
        m_periods->addItem(QStringLiteral("%1期").arg(rows), rows);
    m_periods->addItem(QStringLiteral("全部"), kMostTrendRows);
    // -1 as data stands for all positions; imageTitle tests for position >= 0.
    m_position->addItem(QStringLiteral("全部"), -1);
    for (int position = 0; position < kTrendPositions; ++position)
        m_position->addItem(TrendPositionName(position), position);
    m_tabs->setObjectName(QStringLiteral("trendTabs"));
    m_tabs->setAccessibleName(QStringLiteral("号码或形态"));
    m_tabs->addTab(QStringLiteral("号码"));
    m_tabs->addTab(QStringLiteral("形态"));
    m_tabs->setExpanding(false);
    m_exportButton->setObjectName(QStringLiteral("exportImageButton"));
    // A screen reader hears the button's text, "…" and all, as for the other buttons that open a dialog.
    auto* refresh = new QPushButton(QStringLiteral("刷新"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    m_status->setMinimumWidth(0);
    // An ignored horizontal policy keeps a long summary or hover text from widening the window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // The last choices, each kept only when the list still offers it.
    const auto select = [](QComboBox* box, int value) {
        const int index = box->findData(value);
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    // Restored before any connect, so restoring neither writes the settings back nor triggers an
    // extra build.
    select(m_periods, m_services.settings.get(SettingKeys::TrendRows));
    select(m_position, m_services.settings.get(SettingKeys::TrendPosition));
    m_omissions->setChecked(m_services.settings.get(SettingKeys::TrendOmissions));
    m_lines->setChecked(m_services.settings.get(SettingKeys::TrendLines));
    m_tabs->setCurrentIndex(m_services.settings.get(SettingKeys::TrendShapes) ? 1 : 0);
    // The model and the chart get the restored toggles before setModel, so the first painting
    // already matches them.
    m_model->setShowOmissions(m_omissions->isChecked());
    m_chart->setShowLines(m_lines->isChecked());
    m_chart->setModel(m_model);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("期数：")));
    controls->addWidget(m_periods);
    controls->addSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("位置：")));
    controls->addWidget(m_position);
    controls->addSpacing(8);
    controls->addWidget(m_omissions);
    controls->addWidget(m_lines);
    controls->addSpacing(8);
    controls->addWidget(m_tabs);
    controls->addStretch();
    controls->addWidget(refresh);
    controls->addWidget(m_exportButton);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(controls);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_status);
    // As wide as the five positions' digits need, within the screen (1280 pixels at least; a chart
    // wider than the window scrolls sideways).
    const int screenWidth = screen() ? screen()->availableGeometry().width() - 10 : 0;
    // For example, a chart hint of 1500 gives 1520; a 1920-pixel screen caps at max(1270, 1910) =
    // 1910, so the width is 1520. With no screen the cap is 1270.
    resize(std::min(m_chart->sizeHint().width() + 20, std::max(1270, screenWidth)), 690);

    connect(m_periods, &QComboBox::currentIndexChanged, this, &TrendChartWindow::choiceChanged);
    connect(m_tabs, &QTabBar::currentChanged, this, &TrendChartWindow::choiceChanged);
    connect(m_position, &QComboBox::currentIndexChanged, this, [this] {
        // Position only filters the tables already built, so no rereading is needed.
        m_model->setPosition(m_position->currentData().toInt());
        saveChoices();
    });
    connect(m_omissions, &QAbstractButton::toggled, this, [this](bool on) {
        m_model->setShowOmissions(on);
        saveChoices();
    });
    connect(m_lines, &QAbstractButton::toggled, this, [this](bool on) {
        m_chart->setShowLines(on);
        saveChoices();
    });
    connect(refresh, &QPushButton::clicked, this, &TrendChartWindow::reload);
    connect(m_exportButton, &QPushButton::clicked, this, &TrendChartWindow::exportImage);
    connect(m_chart, &TrendChartView::cellHovered, this,
            [this](const QString& text) { m_status->setText(text.isEmpty() ? m_summary : text); });
    build();
}

TrendChartWindow::~TrendChartWindow() = default;

TrendChartChoice TrendChartWindow::choice() const
{
    TrendChartChoice choice;
    choice.rows = m_periods->currentData().toInt();
    choice.position = m_position->currentData().toInt();
    choice.shapes = m_tabs->currentIndex() == 1;
    return choice;
}

void TrendChartWindow::useThreadPool(QThreadPool* pool)
{
    // The build job and the save job share the given pool.
    m_job.usePool(pool);
    m_saveJob.usePool(pool);
}

void TrendChartWindow::reload()
{
    build();
}

void TrendChartWindow::choiceChanged()
{
    saveChoices();
    build();
}

void TrendChartWindow::saveChoices() const
{
    const TrendChartChoice now = choice();
    m_services.settings.set(SettingKeys::TrendRows, now.rows);
    m_services.settings.set(SettingKeys::TrendPosition, now.position);
    m_services.settings.set(SettingKeys::TrendOmissions, m_omissions->isChecked());
    m_services.settings.set(SettingKeys::TrendLines, m_lines->isChecked());
    m_services.settings.set(SettingKeys::TrendShapes, now.shapes);
}

void TrendChartWindow::build()
{
    if (!m_services.configDb) {
        // Said once the window is up, as a reading that failed would be.
        m_job.drop();
        QTimer::singleShot(0, this, [this] {
            showBuild({0, {}, choice(), QStringLiteral("配置数据库未打开。")});
        });
        return;
    }
    // The worker lambda captures this path and a copy of the choice by value, so it touches
    // nothing of the window.
    const std::string databasePath = m_services.configDb->db().path();
    // m_read stays false until the first successful showBuild, so only the first build says it is
    // reading.
    m_summary = m_read ? QStringLiteral("正在生成走势…") : QStringLiteral("正在读取…");
    m_status->setText(m_summary);
    m_job.start(
        [databasePath, choice = choice()](JobControl& job) {
            TrendChartBuild build;
            build.choice = choice;
            try {
                // A connection of the worker's own, walked once: only the rows shown are kept.
                ConfigDb db(databasePath, ConfigDb::ReadOnly{});
                auto cursor = db.drawsOldestFirst();
                auto built = BuildTrendTables(cursor, choice.rows, TrendKindsFor(choice.shapes),
                                              [&job] { return !job.cancelled(); });
                // No result means the cancel predicate stopped the walk. With no stored draws, the
                // build keeps no tables and no failure, so showBuild presents an empty chart.
                if (!built)
                    build.failure = QStringLiteral("读取中断。");
                else if (built->storedDraws > 0)
                    build = {built->storedDraws, std::move(built->tables), choice, {}};
            } catch (const std::exception& e) {
                // Any exception from opening or walking the database becomes the failure text.
                build.failure = QString::fromUtf8(e.what());
            }
            return build;
        },
        [this](std::optional<TrendChartBuild> build) {
            // A finished job that delivers no build is reported as an interrupted read.
            if (!build)
                build = TrendChartBuild{0, {}, choice(), QStringLiteral("读取中断。")};
            showBuild(std::move(*build));
        });
}

void TrendChartWindow::showBuild(TrendChartBuild result)
{
    // On failure, m_read and m_storedDraws keep their earlier values.
    if (!result.failure.isEmpty()) {
        // The chart keeps what it shows.
        m_summary = QStringLiteral("无法读取开奖历史：") + result.failure;
        m_status->setText(m_summary);
        emit chartUpdated();
        return;
    }
    m_read = true;
    m_storedDraws = result.storedDraws;
    const TrendChartChoice now = choice();
    // Position is not compared: setTables is given the current position, whatever the build was
    // started with.
    if (result.choice.rows != now.rows || result.choice.shapes != now.shapes) {
        // This repeats until a build finishes under the choice still shown.
        build(); // the choice changed while the history was read
        return;
    }
    m_model->setTables(std::move(result.tables), now.position);
    // Scrolls to the bottom row after the new tables are in, so a new chart opens on its newest
    // draws.
    m_chart->scrollToNewest();
    showSummary();
    emit chartUpdated();
}

void TrendChartWindow::showSummary()
{
    const int rows = m_model->drawRows();
    if (rows == 0) {
        m_summary = QStringLiteral(
            "没有开奖记录：请先在做号窗口中点“更新奖号”，在打开的“下载历史开奖号”窗口中下载或导入奖号。");
    } else {
        // Draws are read oldest first, so the last row of the first table is the newest draw.
        const TrendRow& newest = m_model->tables().front().rows.back();
        m_summary = QStringLiteral("共 %1 期（历史 %2 期），最新第 %3 期 %4。悬停格子查看期号、号码与遗漏。")
                        .arg(rows)
                        .arg(static_cast<qulonglong>(m_storedDraws))
                        .arg(Q(newest.period), Q(newest.number));
    }
    m_status->setText(m_summary);
}

QString TrendChartWindow::imageTitle() const
{
    const int rows = m_model->drawRows();
    // No title without rows; exportImage refuses an empty chart before it asks for one.
    if (rows == 0)
        return QString();
    const auto& shown = m_model->tables().front().rows;
    const int position = m_model->position();
    const QString dot = QStringLiteral(" · ");
    return QStringLiteral("走势图") + dot +
           (choice().shapes ? QStringLiteral("形态（大小 单双 012路）") : QStringLiteral("号码")) + dot +
           (position >= 0 ? TrendPositionName(position) : QStringLiteral("全部位置")) + dot +
           QStringLiteral("%1 期：第 %2 期至第 %3 期")
               .arg(rows)
               .arg(Q(shown.front().period), Q(shown.back().period)) +
           dot + m_services.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" 制");
}

void TrendChartWindow::exportImage()
{
    if (m_model->rowCount() == 0) {
        m_services.messages.show(this, QStringLiteral("提示"), QStringLiteral("走势图中没有可导出的内容。"),
                                 MessageIcon::Information);
        return;
    }
    // Only one export runs at a time; the button is also disabled until the save finishes.
    if (m_saveJob.isRunning())
        return;
    // Every row goes into the image: a chart too tall for a sensible image is refused before a
    // file is asked for, with the period count that would fit.
    const QSize size = m_chart->allImageSize();
    // Computed in 64 bits, since width times height can overflow int for tall charts.
    if (static_cast<qint64>(size.width()) * size.height() > kMostImagePixels) {
        const int rows = m_model->drawRows();
        const qint64 rowPixels = static_cast<qint64>(size.width()) * m_chart->rowHeight();
        // The pixels of the title, the heads and the statistics rows, whatever the row count.
        // Example: a 2000 × 100000 image with 4990 rows of 20 pixels gives rowPixels 40000 and
        // fixedPixels 200000000 − 199600000 = 400000.
        const qint64 fixedPixels = static_cast<qint64>(size.width()) * size.height() - rows * rowPixels;
        const qint64 fitting =
            std::max<qint64>(0, (kMostImagePixels - fixedPixels) / std::max<qint64>(1, rowPixels));
        m_services.messages.show(
            this, QStringLiteral("提示"),
            QStringLiteral(
                "走势图共 %1 期，导出的图片将有 %2 × %3 像素，超过上限。请在“期数”中选不超过 %4 期后再导出。")
                .arg(rows)
                .arg(size.width())
                .arg(size.height())
                .arg(fitting),
            MessageIcon::Information);
        return;
    }
    const QString suggested = QDir(ExportFolder(m_services.dataDir)).filePath(QStringLiteral("走势图.png"));
    QString path = m_chooser->saveFileName(this, QStringLiteral("导出图片"), suggested,
                                           QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    // Adds ".png" only when the name has no suffix; any other suffix is kept as given.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    // Stops here when RefuseDatabaseFile turns the path down.
    if (RefuseDatabaseFile(this, m_services.messages, path, m_services.dataDir))
        return;
    // Painted here, on the window's thread, every row under its title; compressed and written off it.
    const QImage image = m_chart->renderAll(imageTitle());
    // A null image means renderAll could not allocate it.
    if (image.isNull()) {
        m_services.messages.show(this, QStringLiteral("错误"), QStringLiteral("内存不足，无法生成图片。"),
                                 MessageIcon::Error);
        emit imageExported(false);
        return;
    }
    m_exportButton->setEnabled(false);
    // The image and the path are captured by value, so the worker needs nothing of the window.
    m_saveJob.start([image, path] { return WritePng(image, path); },
                    [this, path](std::optional<QString> failure) {
                        m_exportButton->setEnabled(true);
                        // No result at all counts as an interrupted write; an empty string is
                        // success.
                        const QString why = failure ? *failure : QStringLiteral("写入中断。");
                        if (why.isEmpty()) {
                            m_summary = QStringLiteral("已导出图片：") + QDir::toNativeSeparators(path);
                            m_status->setText(m_summary);
                            emit imageExported(true);
                            return;
                        }
                        m_services.messages.show(
                            this, QStringLiteral("错误"),
                            QStringLiteral("无法保存图片 %1：%2").arg(QDir::toNativeSeparators(path), why),
                            MessageIcon::Error);
                        emit imageExported(false);
                    });
}

} // namespace qinglan::app
