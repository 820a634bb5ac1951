#include "AppFixture.h"
#include "EndlessInput.h"
#include "EventLoopPause.h"
#include "HistoryFixture.h"
#include "ToolRun.h"
#include "TrendFixture.h"
#include "draws/HistoryDownloadWindow.h"
#include "draws/TrendChartModel.h"
#include "draws/TrendChartView.h"
#include "draws/TrendChartWindow.h"
#include "makers/TwoStarMakerWindow.h"
#include "plans/MainWindow.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <memory>

using namespace qinglan;
using namespace qinglan::app;

namespace {

using Model = TrendChartModel;

// The window on the stored history, shown, its first chart in.
std::unique_ptr<TrendChartWindow> OpenTrend(AppFixture& app)
{
    auto window = std::make_unique<TrendChartWindow>(*app.services);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy updated(window.get(), &TrendChartWindow::chartUpdated);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the trend chart was not shown");
    if (updated.isEmpty() && !updated.wait(20000))
        qFatal("the trend chart never came");
    // The scroll bars the rows call for are laid out.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

// Where a cell is, scrolled sideways into view on a narrow screen.
QRect ShownCell(TrendChartView* chart, int row, int column)
{
    QScrollBar* across = chart->horizontalScrollBar();
    if (!chart->viewport()->rect().contains(chart->cellRect(row, column)))
        across->setValue(column < Model::kFixedColumns ? 0 : across->maximum());
    return chart->cellRect(row, column);
}

// Picks an entry of a list and waits for the chart to follow.
void Choose(TrendChartWindow& window, const char* list, int index)
{
    auto* box = Find<QComboBox>(&window, list);
    if (box->currentIndex() == index)
        return;
    QSignalSpy updated(&window, &TrendChartWindow::chartUpdated);
    box->setCurrentIndex(index);
    if (window.isBusy())
        QVERIFY(updated.wait(20000));
}

void ChooseTab(TrendChartWindow& window, int tab)
{
    auto* tabs = Find<QTabBar>(&window, "trendTabs");
    if (tabs->currentIndex() == tab)
        return;
    QSignalSpy updated(&window, &TrendChartWindow::chartUpdated);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    QVERIFY(tabs->currentIndex() == tab);
    QVERIFY(updated.wait(20000));
}

// The model column of a lane's cell: the position's group starts after 期号 and 开奖号.
int DigitColumn(int shownPosition, int digit)
{
    return Model::kFixedColumns + shownPosition * 10 + digit;
}

QVariant Cell(const TrendChartWindow& window, int row, int column, int role = Qt::DisplayRole)
{
    return window.model().data(window.model().index(row, column), role);
}

bool Reddish(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// Pixels within the rectangle (shrunk by `inset`) that are not the colour of its first one.
int Inked(const QImage& image, QRect rect, int inset)
{
    rect = rect.adjusted(inset, inset, -inset, -inset);
    const QRgb back = image.pixel(rect.topLeft());
    int inked = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            inked += image.pixel(x, y) != back;
    return inked;
}

// The hand-worked history of TrendFixture.h, stored.
void StoreTrendFixture(AppFixture& app)
{
    std::vector<DrawRecord> draws;
    int serial = 0;
    for (const auto& [period, number] : kTrendFixtureDraws)
        draws.push_back({std::string(kTrendFixtureDate), std::string(period), std::string(number), ++serial});
    StoreHistory(*app.services->configDb, draws);
}

// One position of the window's model as the tool's CSV lays it out: the rows' omissions from their
// role, the four figures under them as the chart shows them.
QString ModelCsv(const TrendChartModel& model, int position)
{
    QStringList lines{QStringLiteral("period,draw,0,1,2,3,4,5,6,7,8,9")};
    const int first = Model::kFixedColumns + position * 10;
    for (int row = 0; row < model.drawRows(); ++row) {
        QStringList cells{model.index(row, 0).data().toString(), model.index(row, 1).data().toString()};
        for (int column = first; column < first + 10; ++column) {
            const int omission = model.index(row, column).data(Model::OmissionRole).toInt();
            cells << (omission < 0 ? QString() : QString::number(omission));
        }
        lines << cells.join(QLatin1Char(','));
    }
    for (int statistic = 0; statistic < 4; ++statistic) {
        const int row = model.drawRows() + statistic;
        QStringList cells{model.index(row, 0).data().toString(), QString()};
        for (int column = first; column < first + 10; ++column)
            cells << model.index(row, column).data().toString();
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Stores `count` made-up draws in one go per day.
void StoreMadeUp(AppFixture& app, int count)
{
    StoreHistory(*app.services->configDb, MakeHistory(count));
}

} // namespace

class TestTrendChartWindow : public QObject
{
    Q_OBJECT

private slots:
    // The main window's "走势图" beside "分析" opens the chart.
    void mainWindowOpensTheChart()
    {
        AppFixture app;
        app.addDraws({"12345", "67890"});
        auto main = OpenMainWindow(app);
        auto* button = Find<QPushButton>(main.get(), ToolWindowControl(ToolWindow::TrendChart));
        QCOMPARE(button->text(), QString("走势图"));
        QVERIFY(button->isEnabled());
        button->click();
        auto* window = qobject_cast<TrendChartWindow*>(main->toolWindow(ToolWindow::TrendChart));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("青岚走势图"));
        QTRY_COMPARE_WITH_TIMEOUT(window->model().drawRows(), 2, 20000);
        main->close(); // and the chart with it
    }

    // The hand-worked history: the window's model holds the omissions and figures worked out by
    // hand, and for every position the same as qinglan-tool trend prints.
    void modelAgreesWithTheHandWorkedChartAndTheTool()
    {
        AppFixture app;
        StoreTrendFixture(app);
        app.settings->set(SettingKeys::TrendRows, kTrendFixtureRows);
        auto window = OpenTrend(app);
        const TrendChartModel& model = window->model();
        QCOMPARE(model.drawRows(), kTrendFixtureRows);
        for (int row = 0; row < kTrendFixtureRows; ++row) {
            for (int digit = 0; digit < 10; ++digit) {
                const QModelIndex cell = model.index(row, DigitColumn(kTrendFixturePosition, digit));
                QCOMPARE(cell.data(Model::OmissionRole).toInt(), kTrendFixtureOmissions[row][digit]);
                QCOMPARE(cell.data(Model::MarkRole).toBool(), kTrendFixtureOmissions[row][digit] == 0);
                // 9 never came: its omissions count from the oldest draw.
                QCOMPARE(cell.data(Model::CountsFromOldestRole).toBool(), digit == 9 && row != 9);
            }
        }
        for (int digit = 0; digit < 10; ++digit) {
            const auto figure = [&](int statistic) {
                return model.index(model.drawRows() + statistic, DigitColumn(kTrendFixturePosition, digit));
            };
            QCOMPARE(figure(0).data(Model::OmissionRole).toInt(), kTrendFixtureAppearances[digit]);
            QCOMPARE(qRound(figure(1).data(Model::OmissionRole).toDouble() * 100),
                     kTrendFixtureMeanHundredths[digit]);
            QCOMPARE(figure(2).data(Model::OmissionRole).toInt(), kTrendFixtureLargest[digit]);
            QCOMPARE(figure(3).data(Model::OmissionRole).toInt(), kTrendFixtureLongestRun[digit]);
            QCOMPARE(figure(4).data().toString(), QString::number(kTrendFixtureCurrent[digit]));
        }
        QCOMPARE(ModelCsv(model, kTrendFixturePosition), q(std::string(kTrendFixtureCsv)));
        for (int position = 0; position < kTrendPositions; ++position) {
            const ToolRun run =
                RunToolWith({"trend", "--periods", "30", "--position", QString::number(position + 1), "--csv",
                             "--data-dir", app.dir.path()});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(ModelCsv(model, position), run.out);
        }
    }

    // Rows: the period count's newest draws (all stored, up to 5000, for "全部") and five statistics
    // rows; columns: 期号, 开奖号, each shown position's digits (10) or classes (2 + 2 + 3), and with
    // one position the 和值, 跨度 and 组态 of its group of three.
    void choicesChangeRowsAndColumns_data()
    {
        QTest::addColumn<int>("periods");  // index in the list
        QTest::addColumn<int>("position"); // index in the list: 0 全部, 1 万位 …
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("firstPosition");
        QTest::newRow("30, all digits") << 0 << 0 << 0 << 30 + 5 << 2 + 50 << 0;
        QTest::newRow("50, 十位 digits") << 1 << 4 << 0 << 50 + 5 << 2 + 10 + 3 << 3;
        QTest::newRow("全部 of 64, 万位 digits") << 6 << 1 << 0 << 64 + 5 << 2 + 10 + 3 << 0;
        QTest::newRow("100 of 64, all shapes") << 2 << 0 << 1 << 64 + 5 << 2 + 35 << 0;
        QTest::newRow("30, 个位 shapes") << 0 << 5 << 1 << 30 + 5 << 2 + 7 + 3 << 4;
    }
    void choicesChangeRowsAndColumns()
    {
        QFETCH(int, periods);
        QFETCH(int, position);
        QFETCH(int, tab);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, firstPosition);
        AppFixture app;
        StoreMadeUp(app, 64);
        auto window = OpenTrend(app);
        Choose(*window, "periodsBox", periods);
        Choose(*window, "positionBox", position);
        ChooseTab(*window, tab);
        QCOMPARE(window->model().rowCount(), rows);
        QCOMPARE(window->model().columnCount(), columns);
        QCOMPARE(Cell(*window, 0, 2, Model::PositionRole).toInt(), firstPosition);
        const int lastLane = position == 0 ? columns - 1 : columns - 4;
        QCOMPARE(Cell(*window, 0, lastLane, Model::PositionRole).toInt(), position == 0 ? 4 : firstPosition);
        QCOMPARE(Cell(*window, 0, columns - 1, Model::GroupFigureRole).toBool(), position != 0);
        QCOMPARE(window->model().headerData(columns - 1, Qt::Horizontal).toString(),
                 position == 0 ? window->model().headerData(columns - 1, Qt::Horizontal).toString()
                               : QString("组态"));
        // The newest draw is the last draw row, the statistics rows follow it.
        QCOMPARE(Cell(*window, rows - 6, 0).toString(), QString("161201064"));
        QCOMPARE(Cell(*window, rows - 5, 0).toString(), QString("出现次数"));
        QCOMPARE(Cell(*window, rows - 1, 0).toString(), QString("当前遗漏"));
        QVERIFY(Cell(*window, rows - 1, 2, Model::StatisticsRole).toBool());
        // In 形态 each position has 大 小, 单 双, 0路 1路 2路.
        if (tab == 1) {
            QCOMPARE(window->model().headerData(2, Qt::Horizontal).toString(), QString("大"));
            QCOMPARE(window->model().headerData(8, Qt::Horizontal).toString(), QString("2路"));
        }
    }

    // Three draws, oldest first 13579, 67890, 12345: 万位 comes 1, 6, 1.
    void hoverTellsPeriodDigitAndOmission_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("an omission") << 2 << DigitColumn(0, 6) << "期号 161201003 · 万位 6 · 遗漏 1";
        QTest::newRow("the drawn digit")
            << 2 << DigitColumn(0, 1) << "期号 161201003 · 万位 1 · 遗漏 0 · 本期开出";
        QTest::newRow("never seen") << 2 << DigitColumn(0, 3)
                                    << "期号 161201003 · 万位 3 · 遗漏 3+（自最早一期起未出）";
        QTest::newRow("个位 of the oldest")
            << 0 << DigitColumn(4, 0) << "期号 161201001 · 个位 0 · 遗漏 1+（自最早一期起未出）";
        QTest::newRow("the period") << 1 << 0 << "期号 161201002 · 开奖号 67890";
        QTest::newRow("a statistics row") << 3 + 2 << DigitColumn(0, 1) << "最大遗漏 · 万位 1 · 1";
    }
    void hoverTellsPeriodDigitAndOmission()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        AppFixture app;
        app.addDraws({"12345", "67890", "13579"});
        auto window = OpenTrend(app);
        TrendChartView* chart = window->chart();
        const QRect cell = ShownCell(chart, row, column);
        QVERIFY(!cell.isEmpty());
        QTest::mouseMove(chart->viewport(), cell.center());
        QTRY_COMPARE(LabelText(window.get(), "statusLabel"), text);
        QTRY_COMPARE(ShownToolTip(), text);
        QCOMPARE(Cell(*window, row, column, Qt::ToolTipRole).toString(), text);
    }

    // "遗漏" off empties the other cells' text (their figure stays under its role) and leaves them
    // unpainted; the disc stays.
    void omissionToggleHidesTheGreyFigures()
    {
        AppFixture app;
        app.addDraws({"12345", "67890", "13579"});
        app.settings->set(SettingKeys::TrendLines, false);
        auto window = OpenTrend(app);
        TrendChartView* chart = window->chart();
        const int omissionCell = DigitColumn(0, 6);
        const int markCell = DigitColumn(0, 1);
        QCOMPARE(Cell(*window, 2, omissionCell).toString(), QString("1"));
        QCOMPARE(Cell(*window, 2, DigitColumn(0, 3)).toString(), QString("3+"));
        QCOMPARE(Cell(*window, 2, markCell).toString(), QString("1"));
        QVERIFY(Cell(*window, 2, markCell, Model::MarkRole).toBool());
        QVERIFY(!Cell(*window, 2, omissionCell, Model::MarkRole).toBool());
        QVERIFY(Inked(chart->renderShown(), chart->cellRect(2, omissionCell), 2) > 0);

        Click(window.get(), "yilou");
        QVERIFY(!Find<QAbstractButton>(window.get(), "yilou")->isChecked());
        QCOMPARE(Cell(*window, 2, omissionCell).toString(), QString());
        QCOMPARE(Cell(*window, 2, omissionCell, Model::OmissionRole).toInt(), 1);
        QCOMPARE(Cell(*window, 2, markCell).toString(), QString("1"));
        const QImage shown = chart->renderShown();
        QCOMPARE(Inked(shown, chart->cellRect(2, omissionCell), 2), 0);
        // The disc: its colour left of the digit.
        const QRect mark = chart->cellRect(2, markCell);
        QVERIFY(Reddish(shown.pixel(mark.center().x() - mark.height() / 4, mark.center().y())));
        QCOMPARE(app.settings->get(SettingKeys::TrendOmissions), false);
    }

    // "折线" joins a lane's discs from row to row: a point on the way from 万位 6 (second row) to
    // 万位 1 (third row) takes the line's colour only while it is on.
    void lineToggleJoinsTheMarks()
    {
        AppFixture app;
        app.addDraws({"12345", "67890", "13579"});
        app.settings->set(SettingKeys::TrendOmissions, false);
        auto window = OpenTrend(app);
        TrendChartView* chart = window->chart();
        QVERIFY(Find<QAbstractButton>(window.get(), "zhexian")->isChecked());
        const QPointF from = ShownCell(chart, 1, DigitColumn(0, 6)).center();
        const QPointF to = chart->cellRect(2, DigitColumn(0, 1)).center();
        const QPoint on = (from + 0.35 * (to - from)).toPoint();
        const auto lineNear = [&](const QImage& image) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (Reddish(image.pixel(on + QPoint(dx, dy))))
                        return true;
            return false;
        };
        QVERIFY(lineNear(chart->renderShown()));
        Click(window.get(), "zhexian");
        QVERIFY(!chart->showLines());
        QVERIFY(!lineNear(chart->renderShown()));
    }

    // The newest row is at the bottom and in view when the chart comes; the statistics rows stay
    // put while the rows scroll to the oldest.
    void newestRowShownAndStatisticsPinned()
    {
        AppFixture app;
        StoreMadeUp(app, 600);
        app.settings->set(SettingKeys::TrendRows, 500);
        auto window = OpenTrend(app);
        TrendChartView* chart = window->chart();
        QCOMPARE(window->model().drawRows(), 500);
        QCOMPARE(chart->shownDrawRows().second, 499);
        const QRect viewport = chart->viewport()->rect();
        const QRect lastStatistics = chart->cellRect(500 + 4, 2);
        QVERIFY(viewport.contains(lastStatistics));
        QVERIFY(viewport.contains(chart->cellRect(499, 2)));
        QVERIFY(chart->cellRect(0, 2).isEmpty());
        chart->verticalScrollBar()->setValue(0);
        QCOMPARE(chart->shownDrawRows().first, 0);
        QVERIFY(viewport.contains(chart->cellRect(0, 2)));
        QVERIFY(chart->cellRect(499, 2).isEmpty());
        QCOMPARE(chart->cellRect(500 + 4, 2), lastStatistics);
        // What is shown of the statistics is the model's last rows.
        QCOMPARE(chart->indexAt(lastStatistics.center()), window->model().index(504, 2));
    }

    // "导出图片…" writes a PNG of every row chosen, not only those in view, under a title line that
    // names the kind, position, period count and range, and when it was made.
    void exportWritesEveryRowUnderATitle()
    {
        AppFixture app;
        StoreMadeUp(app, 200);
        app.settings->set(SettingKeys::TrendRows, 200);
        app.settings->set(SettingKeys::TrendPosition, 2);
        auto window = OpenTrend(app);
        auto* button = Find<QPushButton>(window.get(), "exportImageButton");
        // It opens a dialog: "…" on screen and for a screen reader.
        QCOMPARE(button->text(), QStringLiteral("导出图片…"));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                 QStringLiteral("导出图片…"));
        QCOMPARE(window->imageTitle(), QStringLiteral("走势图 · 号码 · 百位 · 200 期：第 161201001 期至第 "
                                                      "161202080 期 · 2016-12-01 09:55 制"));
        const QString path = app.dir.filePath(QStringLiteral("chart"));
        FixedFileChooser chooser(path);
        window->setFileChooser(&chooser);
        QSignalSpy exported(window.get(), &TrendChartWindow::imageExported);
        Click(window.get(), "exportImageButton");
        QVERIFY(exported.wait(20000));
        QCOMPARE(exported.first().first().toBool(), true);
        QVERIFY(chooser.lastSuggestion.endsWith(QStringLiteral("走势图.png")));
        // A name without a suffix gets ".png".
        QImageReader reader(path + QStringLiteral(".png"));
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        TrendChartView* chart = window->chart();
        const int title = chart->titleHeight();
        QCOMPARE(image.size(),
                 QSize(chart->chartWidth(),
                       title + chart->headerHeight() + 200 * chart->rowHeight() + chart->footerHeight()));
        QVERIFY(Inked(image, QRect(0, 0, image.width(), title), 1) > 0); // the title line
        // The oldest rows under the heads, as the chart shows them scrolled to the top; the newest
        // rows and the figures under them, as it shows them scrolled to the bottom.
        const int width = std::min(image.width(), chart->viewport()->width());
        const int body = chart->viewport()->height() - chart->footerHeight();
        chart->verticalScrollBar()->setValue(0);
        QImage shown = chart->renderShown().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.copy(0, title, width, body), shown.copy(0, 0, width, body));
        chart->scrollToNewest();
        shown = chart->renderShown().convertToFormat(QImage::Format_RGB32);
        // (From a row under the heads: a line that leaves the view at the top is cut there.)
        const int tail = chart->viewport()->height() - chart->headerHeight() - chart->rowHeight();
        QCOMPARE(image.copy(0, image.height() - tail, width, tail),
                 shown.copy(0, shown.height() - tail, width, tail));
        QVERIFY(LabelText(window.get(), "statusLabel").startsWith(QStringLiteral("已导出图片：")));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // A chart too large for a sensible image is refused before a file is asked for, with the period
    // count that fits; nothing is written.
    void exportRefusesAnImageTooLarge()
    {
        AppFixture app;
        StoreMadeUp(app, kMostTrendRows);
        app.settings->set(SettingKeys::TrendRows, kMostTrendRows);
        app.settings->set(SettingKeys::TrendPosition, -1);
        auto window = OpenTrend(app);
        const QString path = app.dir.filePath(QStringLiteral("huge.png"));
        FixedFileChooser chooser(path);
        window->setFileChooser(&chooser);
        QSignalSpy exported(window.get(), &TrendChartWindow::imageExported);
        Click(window.get(), "exportImageButton");
        QCOMPARE(app.messages.messages().size(), 1);
        const QString text = app.messages.last().text;
        QVERIFY2(text.contains(QStringLiteral("超过上限")) && text.contains(QStringLiteral("“期数”")),
                 qPrintable(text));
        QVERIFY(chooser.lastSuggestion.isEmpty());
        QTest::qWait(50);
        QVERIFY(exported.isEmpty());
        QVERIFY(!QFile::exists(path));
        // The count it names fits.
        const QSize size = window->chart()->allImageSize();
        const int fitting =
            text.section(QStringLiteral("不超过 "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY(fitting > 100 && fitting < kMostTrendRows);
        QVERIFY(qint64(size.width()) *
                    (size.height() - (kMostTrendRows - fitting) * window->chart()->rowHeight()) <=
                TrendChartWindow::kMostImagePixels);
    }

    // A file that cannot be written is said, and nothing is left behind.
    void exportFailureIsSaid()
    {
        AppFixture app;
        StoreMadeUp(app, 40);
        auto window = OpenTrend(app);
        const QString path = app.dir.filePath(QStringLiteral("no/such/folder/chart.png"));
        FixedFileChooser chooser(path);
        window->setFileChooser(&chooser);
        QSignalSpy exported(window.get(), &TrendChartWindow::imageExported);
        Click(window.get(), "exportImageButton");
        QVERIFY(exported.wait(20000));
        QCOMPARE(exported.first().first().toBool(), false);
        QCOMPARE(app.messages.last().icon, MessageIcon::Error);
        QVERIFY(app.messages.last().text.contains(QStringLiteral("无法保存图片")));
        // The reason in words, not the system's English.
        QVERIFY2(app.messages.last().text.contains(QStringLiteral("写入失败：文件夹不存在")),
                 qPrintable(app.messages.last().text));
        QVERIFY(!QFile::exists(path));
        QVERIFY(Find<QPushButton>(window.get(), "exportImageButton")->isEnabled());
    }

    // Every figure of the hand-worked chart ("29.0" under the rows, "39+" counted from the oldest
    // draw) fits its cell in the chart's own face, whatever is shown: no figure is shrunk or cut.
    void everyFigureFitsItsCell_data()
    {
        QTest::addColumn<int>("position"); // index in the list
        QTest::addColumn<int>("tab");
        QTest::newRow("all digits") << 0 << 0;
        QTest::newRow("万位 digits") << 1 << 0;
        QTest::newRow("all shapes") << 0 << 1;
    }
    void everyFigureFitsItsCell()
    {
        QFETCH(int, position);
        QFETCH(int, tab);
        AppFixture app;
        StoreTrendFixture(app);
        app.settings->set(SettingKeys::TrendRows, kMostTrendRows);
        auto window = OpenTrend(app);
        Choose(*window, "positionBox", position);
        ChooseTab(*window, tab);
        TrendChartView* chart = window->chart();
        QCOMPARE(chart->font().pixelSize(), 12);
        const QFontMetrics metrics(chart->font());
        const TrendChartModel& model = window->model();
        QCOMPARE(model.drawRows(), 40);
        int checked = 0;
        for (int column = Model::kFixedColumns; column < model.columnCount(); ++column) {
            // Every row's cell of a column is as wide as its cell in the last statistics row.
            const int width = ShownCell(chart, model.rowCount() - 1, column).width();
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString text = model.index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) <= width - 2,
                         qPrintable(QString("row %1 column %2: \"%3\" in %4 pixels")
                                        .arg(row)
                                        .arg(column)
                                        .arg(text)
                                        .arg(width)));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
        if (tab == 0) {
            const int mean = model.drawRows() + 1;
            QCOMPARE(model.index(mean, DigitColumn(0, 9)).data().toString(), QString("39.0"));
        }
    }

    // One position leaves no half-empty window: its cells widen to use the room.
    void onePositionUsesTheWidth()
    {
        AppFixture app;
        StoreMadeUp(app, 64);
        auto window = OpenTrend(app);
        TrendChartView* chart = window->chart();
        Choose(*window, "positionBox", 0);
        const int allCell = chart->cellRect(chart->model()->rowCount() - 1, DigitColumn(0, 0)).width();
        Choose(*window, "positionBox", 3);
        QCoreApplication::processEvents();
        const int viewport = chart->viewport()->width();
        QVERIFY2(chart->chartWidth() >= viewport * 9 / 10,
                 qPrintable(QString("%1 of %2").arg(chart->chartWidth()).arg(viewport)));
        QVERIFY(chart->chartWidth() <= viewport);
        QVERIFY(chart->cellRect(chart->model()->rowCount() - 1, DigitColumn(0, 0)).width() > allCell);
    }

    // With one position, the 和值, 跨度 and 组态 of its group of three (前三 for 万 and 千, 后三 for
    // 百, 十 and 个), worked by hand on 12345, 55511, 90909, ——, 00000 (oldest first).
    void groupFiguresBesideOnePosition_data()
    {
        QTest::addColumn<int>("position"); // index in the list
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("rows"); // 和值/跨度/组态, oldest first
        QTest::newRow("万位: 前三") << 1 << "前三"
                                    << QStringList{"6/2/组六", "15/0/豹子", "18/9/组三", "//", "0/0/豹子"};
        QTest::newRow("千位: 前三") << 2 << "前三"
                                    << QStringList{"6/2/组六", "15/0/豹子", "18/9/组三", "//", "0/0/豹子"};
        QTest::newRow("百位: 后三") << 3 << "后三"
                                    << QStringList{"12/2/组六", "7/4/组三", "18/9/组三", "//", "0/0/豹子"};
        QTest::newRow("个位: 后三") << 5 << "后三"
                                    << QStringList{"12/2/组六", "7/4/组三", "18/9/组三", "//", "0/0/豹子"};
    }
    void groupFiguresBesideOnePosition()
    {
        QFETCH(int, position);
        QFETCH(QString, group);
        QFETCH(QStringList, rows);
        AppFixture app;
        app.addDraws({"00000", "——", "90909", "55511", "12345"});
        auto window = OpenTrend(app);
        Choose(*window, "positionBox", position);
        const TrendChartModel& model = window->model();
        QCOMPARE(model.drawRows(), 5);
        const int first = Model::kFixedColumns + 10;
        QCOMPARE(model.columnCount(), first + 3);
        QStringList heads;
        for (int column = first; column < first + 3; ++column) {
            heads << model.headerData(column, Qt::Horizontal).toString();
            QCOMPARE(model.headerData(column, Qt::Horizontal, Model::GroupNameRole).toString(), group);
        }
        QCOMPARE(heads, (QStringList{"和值", "跨度", "组态"}));
        QStringList shown;
        for (int row = 0; row < model.drawRows(); ++row)
            shown << QStringList{Cell(*window, row, first).toString(),
                                 Cell(*window, row, first + 1).toString(),
                                 Cell(*window, row, first + 2).toString()}
                         .join('/');
        QCOMPARE(shown, rows);
        QCOMPARE(Cell(*window, 2, first, Qt::ToolTipRole).toString(),
                 QString("期号 161201003 · %1 和值 18").arg(group));
        // Painted, in the cells beside the lane.
        TrendChartView* chart = window->chart();
        QVERIFY(Inked(chart->renderShown(), ShownCell(chart, 0, first + 2), 2) > 0);
    }

    // No history, or none readable: the status line says so and nothing is exported.
    void emptyOrUnreadableHistoryIsSaid()
    {
        AppFixture app;
        {
            auto window = OpenTrend(app);
            QCOMPARE(window->model().rowCount(), 0);
            QVERIFY(LabelText(window.get(), "statusLabel").startsWith(QStringLiteral("没有开奖记录")));
            Click(window.get(), "exportImageButton");
            QCOMPARE(app.messages.last().text, QString("走势图中没有可导出的内容。"));
        }
        app.services->configDb.reset();
        auto window = OpenTrend(app);
        QCOMPARE(LabelText(window.get(), "statusLabel"), QString("无法读取开奖历史：配置数据库未打开。"));
    }

    // Without draws the status line sends the player to what is on screen: every name it puts in
    // “…” is a button of the makers or the title of the window that button opens.
    void emptyHistoryNamesWhatIsOnScreen()
    {
        AppFixture app;
        auto window = OpenTrend(app);
        const QString status = LabelText(window.get(), "statusLabel");
        TwoStarMakerWindow maker(*app.services);
        maker.setAttribute(Qt::WA_DeleteOnClose, false);
        HistoryDownloadWindow history(*app.services);
        history.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList shown{maker.windowTitle(), history.windowTitle()};
        for (QWidget* shownWindow : std::initializer_list<QWidget*>{&maker, &history}) {
            for (auto* button : shownWindow->findChildren<QPushButton*>())
                shown << button->text().remove(QLatin1Char('&'));
        }
        const QRegularExpression quoted(QStringLiteral("“([^”]+)”"));
        int names = 0;
        for (auto match = quoted.globalMatch(status); match.hasNext(); ++names) {
            const QString name = match.next().captured(1);
            QVERIFY2(shown.contains(name) || shown.contains(ToolWindowTitle(name)),
                     qPrintable(QStringLiteral("“%1” is nowhere on screen: %2").arg(name, status)));
        }
        QVERIFY2(names >= 2, qPrintable(status)); // the button and the window it opens
    }

    // The window opens again as it was left.
    void choicesAreRemembered()
    {
        AppFixture app;
        StoreMadeUp(app, 40);
        {
            auto window = OpenTrend(app);
            Choose(*window, "periodsBox", 1);
            Choose(*window, "positionBox", 3);
            ChooseTab(*window, 1);
            Click(window.get(), "zhexian");
        }
        auto window = OpenTrend(app);
        QCOMPARE(window->choice(), (TrendChartChoice{50, 2, true}));
        QVERIFY(!window->chart()->showLines());
        QVERIFY(Find<QAbstractButton>(window.get(), "yilou")->isChecked());
        QCOMPARE(window->model().columnCount(), 2 + 7 + 3);
    }

    // Reading a 100 000-draw history and showing 5000 rows keeps the window answering and within
    // its memory.
    void fiveThousandRowsOpenWithoutPauseWithinMemory()
    {
        AppFixture app;
        StoreMadeUp(app, 100000);
        app.settings->set(SettingKeys::TrendRows, kMostTrendRows);
        std::unique_ptr<TrendChartWindow> window;
        EventLoopPause pause;
        const long grewMb = PeakGrowthMb([&] {
            pause.start();
            window = OpenTrend(app);
            QVERIFY(pause.finish());
        });
        QCOMPARE(window->model().drawRows(), kMostTrendRows);
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(grewMb <= kWindowMemoryBudgetMb, qPrintable(QString::number(grewMb)));
    }

    // Scrolling the 5000 rows from the oldest to the newest, a page at a time, never stops the
    // window for long.
    void scrollingFiveThousandRowsDoesNotPause()
    {
        AppFixture app;
        StoreMadeUp(app, 5000);
        app.settings->set(SettingKeys::TrendRows, kMostTrendRows);
        auto window = OpenTrend(app);
        QScrollBar* rows = window->chart()->verticalScrollBar();
        rows->setValue(0);
        QTest::qWait(20);
        EventLoopPause pause;
        pause.start();
        while (rows->value() < rows->maximum()) {
            rows->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QTest::qWait(1);
        }
        QVERIFY(pause.finish());
        QCOMPARE(window->chart()->shownDrawRows().second, kMostTrendRows - 1);
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
    }
};

QTEST_MAIN(TestTrendChartWindow)
#include "TestTrendChartWindow.moc"
