/*
 * Tests the plan-browsing helpers as plain functions on std::string, using q and s to convert to
 * and from QString. The cases follow a reply through the browser. They cut list payloads by source
 * and kind, split them into grid cells with matching paths, page through the lists, and name and
 * bound plan cells. They also turn plan pages into text, bound the pane view, count bets, time
 * refreshes, clean a selection and parse rank charts. Several cases feed megabyte inputs and check
 * both the shortened output and, through PeakGrowthMb, that peak memory stays bounded.
 */
#include "EndlessInput.h"
#include "TestSupport.h"
#include "plans/PlanContent.h"
#include "plans/PlanGrid.h"
#include "plans/RankChartData.h"

#include <QStringList>

#include <optional>

using namespace qinglan;

// These types are used as QTest data columns, and QFETCH needs them declared as metatypes.
Q_DECLARE_METATYPE(qinglan::PlanSource)
Q_DECLARE_METATYPE(qinglan::ListKind)
Q_DECLARE_METATYPE(qinglan::ListMode)
Q_DECLARE_METATYPE(qinglan::PagingLink)
Q_DECLARE_METATYPE(qinglan::ContentRoute)

namespace {

// Joins the converted items with '|', so an empty item shows as an empty field. For example, an
// empty last path leaves a trailing '|'.
QString Joined(const std::vector<std::string>& items)
{
    QStringList list;
    for (const auto& item : items)
        list << q(item);
    return list.join('|');
}

} // namespace

class TestPlanBrowsing : public QObject
{
    Q_OBJECT

private slots:
    void listPayload_data()
    {
        QTest::addColumn<PlanSource>("source");
        QTest::addColumn<ListKind>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("payload"); // "!" for a failure

        const auto S1 = PlanSource::Ranked1;
        const auto S2 = PlanSource::Ranked2;
        const QString html = "<html><body>a,b</body></html>";
        QTest::newRow("source 1 plan list whole") << S1 << ListKind::PlanList << html << html;
        QTest::newRow("source 1 play list whole") << S1 << ListKind::PlayList << html << html;
        QTest::newRow("gift list whole") << PlanSource::Gift << ListKind::GiftList << html << html;
        // Source 2 plan and play lists keep only the text between <body> and </body>. Source 1
        // lists and the gift list keep the whole reply.
        QTest::newRow("source 2 plan list cut") << S2 << ListKind::PlanList << html << "a,b";
        QTest::newRow("source 2 play list cut") << S2 << ListKind::PlayList << html << "a,b";
        // A source 2 list with no </body> fails.
        QTest::newRow("source 2 list without </body>") << S2 << ListKind::PlanList << "<body>a,b" << "!";
        // With no <body>, the cut starts at the sixth character, so "12345a,b</body>" gives "a,b".
        QTest::newRow("source 2 list without <body> from the sixth character")
            << S2 << ListKind::PlanList << "12345a,b</body>" << "a,b";
        // Rankings cut out the body when there is one and keep the reply whole when there is not.
        QTest::newRow("source 1 ranking with body") << S1 << ListKind::PlanRanking << html << "a,b";
        QTest::newRow("source 1 ranking without body") << S1 << ListKind::PlanRanking << "a,b" << "a,b";
        QTest::newRow("source 2 play ranking without body") << S2 << ListKind::PlayRanking << "x|/a" << "x|/a";
    }

    void listPayload()
    {
        QFETCH(PlanSource, source);
        QFETCH(ListKind, kind);
        QFETCH(QString, reply);
        QFETCH(QString, payload);
        // ok() must match whether the row expects "!", and the value is compared only on success.
        const auto result = ListPayload(source, kind, s(reply));
        QCOMPARE(result.ok(), payload != "!");
        if (result.ok())
            QCOMPARE(q(result.value()), payload);
    }

    void gridListKeepsCellsAndPathsInStep()
    {
        // Entries are separated by commas, and each entry is a cell and a path joined by '|'. An
        // entry with no bar gets an empty path, so cells[i] and paths[i] always belong to the same
        // entry.
        const GridList list = ParseGridList("天枢[80%]|/qinglanpc/jihua/1.html,天璇|/qinglanpc/jihua/2.html,无路径", true);
        QCOMPARE(Joined(list.cells), QString("天枢[80%]|天璇|无路径"));
        QCOMPARE(Joined(list.paths), QString("/qinglanpc/jihua/1.html|/qinglanpc/jihua/2.html|"));
        QVERIFY(!list.overflow);
        QVERIFY(ParseGridList("", false).cells.empty());

        QStringList many;
        // The list has kGridCells + 1 entries and all 65 are expected back, so kGridCells is 64.
        // The extra entry is kept and overflow is set.
        for (int i = 0; i < kGridCells + 1; ++i)
            many << QString("p%1").arg(i);
        const GridList full = ParseGridList(s(many.join(',')), false);
        QCOMPARE(full.cells.size(), std::size_t(65));
        QCOMPARE(q(full.cells.back()), QString("p64"));
        QVERIFY(full.overflow);
        // Entries fill the grid row by row, five to a row: entry 64 is row 12, column 4 (12 × 5 +
        // 4), and cell {2, 3} is entry 2 × 5 + 3 = 13.
        QCOMPARE(CellOfEntry(64), (GridCell{12, 4}));
        QCOMPARE(EntryOfCell({2, 3}), 13);
    }

    void paging_data()
    {
        QTest::addColumn<PlanSource>("source");
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<int>("page");
        QTest::addColumn<PagingLink>("link");
        // The reload column holds PagingStep::Reload as an int, so it needs no metatype of its
        // own.
        QTest::addColumn<int>("reload"); // PagingStep::Reload
        QTest::addColumn<int>("newPage");

        using R = PagingStep::Reload;
        const auto S1 = PlanSource::Ranked1;
        const auto S2 = PlanSource::Ranked2;
        const auto S3 = PlanSource::Gift;
        const int list = static_cast<int>(R::SourceList);
        const int ranking = static_cast<int>(R::PlanRanking);
        // The rows fix the page ranges. Source 1 and source 2 lists have two pages and the gift
        // list has three. A link that would leave the range keeps the current page.
        QTest::newRow("previous on page 1 stays") << S1 << ListMode::PlanList << 1 << PagingLink::Previous << list << 1;
        QTest::newRow("next on the last own page stays") << S2 << ListMode::PlanList << 2 << PagingLink::Next << list << 2;
        QTest::newRow("next to page 2") << S1 << ListMode::PlanList << 1 << PagingLink::Next << list << 2;
        QTest::newRow("gift last page is 3") << S3 << ListMode::PlanList << 1 << PagingLink::Last << list << 3;
        QTest::newRow("gift next on 3 stays") << S3 << ListMode::PlanList << 3 << PagingLink::Next << list << 3;
        // The gift source ignores a ranking mode and reloads its own list, and First takes it to
        // page 1.
        QTest::newRow("gift keeps a ranking mode but reloads its list")
            << S3 << ListMode::PlanRanking << 2 << PagingLink::First << list << 1;
        QTest::newRow("ranking pages the ranking") << S2 << ListMode::PlanRanking << 1 << PagingLink::Last << ranking << 2;
        // A source 1 play ranking gives Reload::Nothing, so its page is not checked.
        QTest::newRow("source 1 play ranking does nothing")
            << S1 << ListMode::PlayRanking << 1 << PagingLink::Next << static_cast<int>(R::Nothing) << 1;
        QTest::newRow("source 2 play ranking reloads the plan list")
            << S2 << ListMode::PlayRanking << 1 << PagingLink::Next << list << 2;
        // A page 3 carried over from the gift source is clamped to source 1's last page, 2.
        QTest::newRow("a page carried over from source 3 comes back in range")
            << S1 << ListMode::PlanList << 3 << PagingLink::Next << list << 2;
    }

    void paging()
    {
        QFETCH(PlanSource, source);
        QFETCH(ListMode, mode);
        QFETCH(int, page);
        QFETCH(PagingLink, link);
        QFETCH(int, reload);
        QFETCH(int, newPage);
        const PagingStep step = Paging(source, mode, page, link);
        QCOMPARE(static_cast<int>(step.reload), reload);
        // The page is compared only when a reload happens.
        if (step.reload != PagingStep::Reload::Nothing)
            QCOMPARE(step.page, newPage);
    }

    void cellNamesPathsAndLabels()
    {
        // A plan name is the text before the first '['.
        QCOMPARE(q(PlanNameOfCell("天枢[73.3%][x]")), QString("天枢"));
        QCOMPARE(q(PlanNameOfCell("天枢")), QString("天枢"));
        // A name a request may carry: up to 200 characters, the rate not counted.
        QCOMPARE(q(RequestedPlanName("天枢[73.3%]").value()), QString("天枢"));
        // The longest name has kMaxPlanNameChars characters and ends in a multibyte one, so the
        // limit counts characters, not bytes. A bracketed rate of any length after the name is
        // dropped.
        const std::string longest = std::string(kMaxPlanNameChars - 1, 'x') + "枢";
        QCOMPARE(RequestedPlanName(longest + "[" + std::string(1000, '9') + "]").value(), longest);
        // One character more fails with the message compared below. An 8 MB name fails in the same
        // way.
        const auto tooLong = RequestedPlanName(longest + "x");
        QVERIFY(!tooLong.ok());
        QCOMPARE(q(tooLong.error().message), QString("计划名称过长，无法获取该计划。"));
        QVERIFY(!RequestedPlanName(std::string(8 * 1000 * 1000, 'x')).ok());
        // PathOfCell takes a grid cell and accepts only a non-empty path that starts with a single
        // '/' and contains no blank. Cell {1, 0} is entry 5, which lies past these five paths.
        const std::vector<std::string> paths{"/a/1.html", "//elsewhere/x", "", "/a b", "/ok"};
        QCOMPARE(q(PathOfCell(paths, {0, 0}).value()), QString("/a/1.html"));
        QVERIFY(!PathOfCell(paths, {0, 1}).ok()); // another host
        QVERIFY(!PathOfCell(paths, {0, 2}).ok()); // empty
        QVERIFY(!PathOfCell(paths, {0, 3}).ok()); // a blank
        QVERIFY(!PathOfCell(paths, {1, 0}).ok()); // past the list
        QCOMPARE(q(PathOfCell(paths, {0, 4}).value()), QString("/ok"));

        // The label names the source, then, for a play ranking, the third field of the play name,
        // and then the plan name without its rate. The gift list keeps the cell text with its
        // brackets.
        QCOMPARE(q(CurrentPlanLabel(PlanSource::Ranked1, "青岚排名计划1", ListMode::PlayRanking, "三星_后三_杀1码_1期_1",
                                    "天枢[80%]")),
                 QString("当前所选计划：青岚排名计划1 -> 杀1码 -> 天枢"));
        QCOMPARE(q(CurrentPlanLabel(PlanSource::Ranked2, "青岚排名计划2", ListMode::PlanRanking, "", "天枢[80%]")),
                 QString("当前所选计划：青岚排名计划2 -> 天枢"));
        QCOMPARE(q(CurrentPlanLabel(PlanSource::Gift, "泓渊阁计划(赠送)", ListMode::PlanList, "", "赠[1]")),
                 QString("当前所选计划：泓渊阁计划(赠送) -> 赠[1]"));
        // A name of megabytes is named as its cell shows it.
        const std::string huge = "天枢" + std::string(4 * 1024 * 1024, 'x') + "[80%]";
        // A huge cell is shown as its first kCellTextChars characters followed by '…'. The later
        // check with "前二" plus 30 characters shows that this is 32 characters.
        const QString shortName = QString("天枢") + QString(kCellTextChars - 2, 'x') + QString("…");
        QCOMPARE(q(CurrentPlanLabel(PlanSource::Ranked2, "青岚排名计划2", ListMode::PlanRanking, "", huge)),
                 QString("当前所选计划：青岚排名计划2 -> ") + shortName);
        QCOMPARE(q(CurrentPlanLabel(PlanSource::Gift, "泓渊阁计划(赠送)", ListMode::PlanList, "", huge)),
                 QString("当前所选计划：泓渊阁计划(赠送) -> ") + shortName);
        // WaitingText bounds a huge cell in the same way but keeps the rate of a short cell.
        QCOMPARE(q(WaitingText(huge)), QString("正在获取［") + shortName + QString("］计划，请稍候..."));
        QCOMPARE(q(WaitingText("天枢[80%]")), QString("正在获取［天枢[80%]］计划，请稍候..."));
        // Conversion is allowed for a source 2 play ranking and refused for a gift play ranking
        // and for a source 1 plan ranking.
        QVERIFY(ConversionAllowed(PlanSource::Ranked2, ListMode::PlayRanking));
        QVERIFY(!ConversionAllowed(PlanSource::Gift, ListMode::PlayRanking));
        QVERIFY(!ConversionAllowed(PlanSource::Ranked1, ListMode::PlanRanking));
    }

    // The tip splits the cell at its first '['. It shows the name, then the rate on a second line,
    // running up to ']' or to the end. An empty suffix adds no line, and a name over 200
    // characters is cut with '…'.
    void planToolTip_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("tip");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plan list name") << "前二单式7x7-天枢" << "前二单式7x7-天枢";
        QTest::newRow("ranking with its rate") << "前二单式7x7-天枢[85%]" << "前二单式7x7-天枢\n命中率：85%";
        QTest::newRow("only the first suffix") << "天枢[73.3%][x]" << "天枢\n命中率：73.3%";
        QTest::newRow("unclosed suffix") << "天枢[73" << "天枢\n命中率：73";
        QTest::newRow("empty suffix") << "天枢[]" << "天枢";
        QTest::newRow("long name bounded")
            << QString(300, QChar(0x5929)) + "[1%]" << QString(200, QChar(0x5929)) + "…\n命中率：1%";
    }
    void planToolTip()
    {
        QFETCH(QString, cell);
        QFETCH(QString, tip);
        QCOMPARE(q(PlanToolTip(s(cell))), tip);
    }

    void cellTextOfAHugeEntryIsShortAndTheEntryStaysWhole()
    {
        // The 8 MB entry stays whole in cells, at its full byte size. Only its display text is
        // cut.
        const std::string huge = "前二" + std::string(8 * 1000 * 1000, 'x');
        const GridList list = ParseGridList("a," + huge + ",b", false);
        QCOMPARE(list.cells.size(), std::size_t(3));
        QCOMPARE(list.cells[1].size(), huge.size());
        QCOMPARE(q(CellDisplayText(list.cells[1])), "前二" + QString(30, 'x') + "…");
        QCOMPARE(q(CellDisplayText("天枢[85%]")), QString("天枢[85%]"));
    }

    void planText_data()
    {
        QTest::addColumn<ContentRoute>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text"); // "!" failure, "…wait" keep the waiting text

        const auto own = ContentRoute::OwnPlanPage;
        // Source 1 pages keep the text after the marker and its opening <p>, up to </body>. Each
        // <br> becomes CR LF and each later <p> becomes a blank line. A page with the marker but
        // no start, or with no </body>, fails.
        QTest::newRow("source 1 page after 欢迎参考")
            << own << 200 << "<html><body>欢迎参考：<p>名称<br>行1<p>行2</body></html>"
            << "名称\r\n行1\r\n\r\n行2";
        QTest::newRow("source 1 page via GetContent")
            << ContentRoute::OwnContentAddress << 200 << "<body>欢迎参考：<p>a<br>b</body>" << "a\r\nb";
        QTest::newRow("source 1 page with 欢迎参考 but no start") << own << 200 << "<body>欢迎参考 a</body>" << "!";
        QTest::newRow("source 1 page without </body>") << own << 200 << "<body>欢迎参考：<p>a" << "!";
        QTest::newRow("source 1 login first")
            << own << 200 << "<html>\r\n<p>提示：请登录再查看计划！</p>\r\n</html>" << "\r\n\r\n提示：请登录再查看计划！</p>";
        // A page without the marker is kept whole, apart from <br> becoming CR LF.
        QTest::newRow("source 1 anything else whole") << own << 200 << "a<br>b" << "a\r\nb";
        // Source 2 play content converts <br> only, while list content converts <p> as well. Both
        // kinds fail without a body.
        QTest::newRow("source 2 play: <br> only")
            << ContentRoute::SecondPlayContent << 200 << "<body>a<br>b<p>c</body>" << "a\r\nb<p>c";
        QTest::newRow("source 2 list: <br> and <p>")
            << ContentRoute::SecondListContent << 200 << "<body>a<br>b<p>c</body>" << "a\r\nb\r\n\r\nc";
        QTest::newRow("source 2 without body") << ContentRoute::SecondListContent << 200 << "a<br>b" << "!";
        // Gift text is returned exactly as it arrives.
        QTest::newRow("gift as it comes") << ContentRoute::GiftPage << 200 << "a<br>b" << "a<br>b";
        // A 404 gives kPlanUpdatingText with the kind Updating. The gift page instead keeps
        // waiting, as does a 500, even one with a good body.
        QTest::newRow("404 source 1") << own << 404 << "" << q(kPlanUpdatingText);
        QTest::newRow("404 source 2") << ContentRoute::SecondListContent << 404 << "" << q(kPlanUpdatingText);
        QTest::newRow("404 gift keeps waiting") << ContentRoute::GiftPage << 404 << "" << "…wait";
        QTest::newRow("500 keeps waiting") << own << 500 << "<body>欢迎参考：<p>a</body>" << "…wait";
    }

    void planText()
    {
        QFETCH(ContentRoute, route);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, text);
        // Only "!" rows fail. "…wait" rows check the kind alone, and every other row checks both
        // the text and the kind.
        const auto outcome = PlanTextFromReply(route, status, s(reply));
        QCOMPARE(outcome.ok(), text != "!");
        if (!outcome.ok())
            return;
        if (text == "…wait") {
            QCOMPARE(outcome->kind, ContentOutcome::Kind::KeepWaiting);
            return;
        }
        QCOMPARE(q(outcome->text), text);
        QCOMPARE(outcome->kind, status == 404 ? ContentOutcome::Kind::Updating : ContentOutcome::Kind::Text);
    }

    void planPageAddress()
    {
        // Blanks around the address are trimmed. A file address, plain text and an address with a
        // line break inside are all refused.
        QCOMPARE(q(PlanPageAddress(" http://127.0.0.1:8601/qinglanpc/jihua/3.html ").value()),
                 QString("http://127.0.0.1:8601/qinglanpc/jihua/3.html"));
        QVERIFY(!PlanPageAddress("file:///etc/passwd").ok());
        QVERIFY(!PlanPageAddress("计划不存在").ok());
        QVERIFY(!PlanPageAddress("http://a/b\r\nhttp://c").ok());
    }

    void paneDisplayText_data()
    {
        // A line longer than kPaneLineChars is cut to that length and ends in '…'. The rest of
        // that line, including its CR, is dropped, and the next line is kept. A line exactly at
        // the limit stays whole.
        const QString longLine(kPaneLineChars + 1, QChar(u'中'));
        const QString fullLine(kPaneLineChars, QChar(u'中'));
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plan as it is") << "161201-047期 等待中...(1/3)【3】\r\n161201-046期 【5】 开:80317 中\r\n"
                                         << "161201-047期 等待中...(1/3)【3】\r\n161201-046期 【5】 开:80317 中\r\n";
        QTest::newRow("a line exactly at the limit") << fullLine + "\nnext" << fullLine + "\nnext";
        QTest::newRow("a long line cut, the next kept") << longLine + "\r\nnext" << fullLine + "…\nnext";
        QTest::newRow("the last line cut") << "first\n" + longLine << "first\n" + fullLine + "…";
        QTest::newRow("empty") << "" << "";
    }

    void paneDisplayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(q(PaneDisplayText(s(text))), shown);
    }

    void paneDisplayTextIsBoundedWhateverTheShape()
    {
        // A reply at the size cap, as one line, as many short lines, as empty lines and as lines
        // just over the line limit: the view stays within its bounds and ends in "…".
        const std::size_t cap = 8 * 1024 * 1024;
        const std::string longLine(kPaneLineChars + 10, '7');
        std::string manyLongLines;
        while (manyLongLines.size() < cap)
            manyLongLines += longLine + "\r\n";
        std::string shortLines;
        while (shortLines.size() < cap)
            shortLines += "161201-047期 【3】\r\n";
        // Each of the four shapes must give at most kPaneMaxChars + 2 characters and at most
        // kPaneMaxLines line breaks. Each line may be at most kPaneLineChars + 1 characters,
        // counting the '…' of a cut line.
        for (const std::string& text : {std::string(cap, '7'), std::string(cap, '\n'), shortLines, manyLongLines}) {
            const std::string shown = PaneDisplayText(text);
            const QString view = q(shown);
            QVERIFY(view.size() <= qsizetype(kPaneMaxChars + 2));
            QVERIFY(view.count('\n') <= qsizetype(kPaneMaxLines));
            QVERIFY(view.endsWith(QString("…")));
            for (const QString& line : view.split('\n'))
                QVERIFY(line.size() <= qsizetype(kPaneLineChars + 1));
        }
    }

    void countLabel_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("label");
        // Bets are counted only when the text, after its ends are trimmed, is numbers separated by
        // single blanks. Two blanks in a row, a word, a line break or an empty text gives 0.
        QTest::newRow("three numbers") << "012 345 678" << "共:3 注";
        QTest::newRow("blanks at the ends") << "  01 02  " << "共:2 注";
        QTest::newRow("two blanks between") << "01  02" << "共:0 注";
        QTest::newRow("a word") << "01 02 中" << "共:0 注";
        QTest::newRow("a line break") << "01\n02" << "共:0 注";
        QTest::newRow("empty") << "" << "共:0 注";
        QTest::newRow("blanks only") << "   " << "共:0 注";
        QTest::newRow("one number") << "7" << "共:1 注";
    }

    void countLabel()
    {
        QFETCH(QString, pane);
        QFETCH(QString, label);
        QCOMPARE(q(PaneCountLabel(s(pane))), label);
    }

    void refreshStopsOnlyOnNewLongContent()
    {
        PlanRefresh refresh;
        // After start, ticks one to seven return false, and the eighth and every later tick return
        // true.
        refresh.start();
        for (int tick = 1; tick <= 7; ++tick)
            QVERIFY(!refresh.tick());
        QVERIFY(refresh.tick()); // the eighth tick, 40 seconds after the draw
        QVERIFY(refresh.tick());

        // contentShown stops the refresh only for text over 200 characters that differs from the
        // last text that stopped it. Stopping resets ticks to 0, and start does not forget that
        // last text.
        const std::string longText(201, 'x');
        QVERIFY(!refresh.contentShown(std::string(200, 'y'))); // 200 characters are not enough
        QVERIFY(!refresh.contentShown("计划正在更新,请稍候重试..."));
        QVERIFY(refresh.contentShown(longText));
        QCOMPARE(refresh.ticks(), 0);
        refresh.start();
        QVERIFY(!refresh.contentShown(longText)); // the same text again
        QVERIFY(refresh.contentShown(longText + "z"));
        // Characters, not bytes: 70 Chinese characters are 210 bytes but short.
        QString chinese(70, QChar(0x4E2D));
        QVERIFY(!refresh.contentShown(s(chinese)));
    }

    void intersectionCleaning_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("cleaned"); // "!1" nothing selected, "!2" not numbers
        // Line breaks are removed rather than turned into blanks, runs of blanks shrink to one,
        // and the ends are trimmed. A selection that is empty after this gives the first error,
        // and any other non-digit gives the second.
        QTest::newRow("a line break joins the numbers") << "01\r\n02" << "0102";
        QTest::newRow("runs of blanks") << "01    02   03" << "01 02 03";
        QTest::newRow("blanks at the ends") << " 01 02 \n" << "01 02";
        QTest::newRow("nothing") << "" << "!1";
        QTest::newRow("line breaks only") << "\r\n\n" << "!1";
        QTest::newRow("a word") << "01 计划 02" << "!2";
        QTest::newRow("a comma") << "01,02" << "!2";
    }

    void intersectionCleaning()
    {
        QFETCH(QString, selected);
        QFETCH(QString, cleaned);
        const auto result = CleanIntersectionSelection(s(selected));
        if (cleaned == "!1") {
            QCOMPARE(q(result.error().message), QString("请先选中要发送到交集的单式号码，再进行操作。"));
        } else if (cleaned == "!2") {
            QCOMPARE(q(result.error().message), QString("所选文本含有其他非数字字符，不能完成操作。"));
        } else {
            QCOMPARE(q(result.value()), cleaned);
        }
    }

    void rankChartLabelsWrapToThePreviousDay()
    {
        QStringList ranks;
        for (int i = 0; i < 20; ++i)
            ranks << QString::number(i % 3 + 1);
        // There are twenty ranks and the current serial is 5. Labels run oldest first, so the five
        // newest rows are 1 to 5, and the fifteen before them wrap back to 106 through 120. Empty
        // lines between plans are skipped.
        const auto chart = ParseRankChart(s("天枢:" + ranks.join(',') + "\r\n\r\n天璇:" + ranks.join(',') + "\r\n"), 5);
        QVERIFY(chart.ok());
        QCOMPARE(chart->series.size(), std::size_t(2));
        QStringList labels;
        for (const auto& label : chart->rowLabels)
            labels << q(label);
        QCOMPARE(labels.join(','), QString("106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,1,2,3,4,5"));
        QCOMPARE(q(chart->series[0].label), QString("天枢"));
    }

    void rankChartValuesOldestFirst()
    {
        // Ranks in the reply are newest first and are reversed into rows. A value that is not a
        // number leaves its row empty. A shorter series is padded at its oldest rows, and the last
        // label is the current serial, 60.
        const auto chart = ParseRankChart("a:1,x,3\r\nb:2", 60);
        QVERIFY(chart.ok());
        QCOMPARE(chart->rowLabels.size(), std::size_t(3));
        QCOMPARE(q(chart->rowLabels.back()), QString("60"));
        const auto& a = chart->series[0].ranks;
        QCOMPARE(*a[0], 3);
        QVERIFY(!a[1]); // not a number: no value in its row
        QCOMPARE(*a[2], 1);
        const auto& b = chart->series[1].ranks; // a shorter history ends at the latest draw too
        QVERIFY(!b[0] && !b[1]);
        QCOMPARE(*b[2], 2);
        // A line without a colon fails the whole parse, while an empty reply gives no series.
        QVERIFY(!ParseRankChart("no colon here", 5).ok());
        QVERIFY(ParseRankChart("", 5)->series.empty());
    }

    // Replies beyond what a play has and the period box offers: the chart takes a play's plans
    // (one grid page) and the periods asked for, newest first, and counts the rest as left out
    // without reading it into memory.
    void rankChartTakesWhatItCanDraw_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("plans");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("note");
        QByteArray twenty;
        for (int rank = 1; rank <= 20; ++rank)
            twenty += (rank == 1 ? "" : ",") + QByteArray::number(rank);
        const auto lines = [&](int count) {
            QByteArray reply;
            for (int i = 0; i < count; ++i)
                reply += "计划" + QByteArray::number(i) + ":" + twenty + "\r\n";
            return reply;
        };
        QTest::newRow("a play's 65 plans, 20 periods") << lines(65) << 20 << 65 << 20 << "";
        QTest::newRow("3000 plans") << lines(3000) << 20 << 65 << 20
                                    << "回复中另有 2935 个计划超出一个玩法的 65 个，未画出。";
        // The line without a colon lies past the 65 plans that are kept, so it is counted, not
        // parsed, and the chart still succeeds: 100000 + 1 − 65 = 99936.
        QTest::newRow("100000 plans, a bad line among the left out")
            << lines(100000) + "no colon\r\n" << 20 << 65 << 20
            << "回复中另有 99936 个计划超出一个玩法的 65 个，未画出。";
        QByteArray many = "独:1";
        // many is a single plan with 2,000,000 ranks, whose newest rank is 1. Only the periods
        // asked for become rows.
        for (int i = 1; i < 2000000; ++i)
            many += ",7";
        QTest::newRow("one plan of 2 million ranks") << many << 20 << 1 << 20 << "只画最近 20 期的名次，更早的未画出。";
        // A request for 5000 periods is capped at 50 rows.
        QTest::newRow("more periods asked than the box offers")
            << many << 5000 << 1 << 50 << "只画最近 50 期的名次，更早的未画出。";
        // The empty value after the trailing comma counts as a third rank, so asking for two
        // periods leaves one out.
        QTest::newRow("a trailing comma is one more value") << QByteArray("a:1,2,") << 2 << 1 << 2
                                                            << "只画最近 2 期的名次，更早的未画出。";
        // 70 + 1 plans minus 65 leaves 6 out, and the two notes are joined with '；'.
        QTest::newRow("both") << lines(70) + many << 10 << 65 << 10
                              << "回复中另有 6 个计划超出一个玩法的 65 个，未画出；只画最近 10 期的名次，更早的未画出。";
    }

    void rankChartTakesWhatItCanDraw()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, periods);
        QFETCH(int, plans);
        QFETCH(int, rows);
        QFETCH(QString, note);
        std::optional<Result<RankChartData>> chart;
        const long growth = PeakGrowthMb(
            [&] { chart = ParseRankChart(std::string_view(reply.constData(), std::size_t(reply.size())), 24, periods); });
        QVERIFY(chart->ok());
        const RankChartData& data = chart->value();
        QCOMPARE(int(data.series.size()), plans);
        QCOMPARE(int(data.rowLabels.size()), rows);
        for (const auto& series : data.series)
            QCOMPARE(int(series.ranks.size()), rows);
        QCOMPARE(q(RankChartNote(data, periods)), note);
        // The newest rank is the reply's first and the chart's last.
        QCOMPARE(*data.series[0].ranks.back(), 1);
        QCOMPARE(q(data.rowLabels.back()), QString("24"));
        QVERIFY2(growth < 20, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    void rankChartQuery()
    {
        // The play name is split on '_' into five fields, and a name with only three fails.
        const auto query = RankChartQueryOf("三星_后三_杀1码_3期_1", 20);
        QVERIFY(query.ok());
        QCOMPARE(q(query->playClass + "|" + query->places + "|" + query->kind + "|" + query->periodCount + "|" +
                   query->quantity),
                 QString("三星|后三|杀1码|3|1"));
        QVERIFY(!RankChartQueryOf("三星_后三_杀1码", 20).ok());
        // The period box text gives a number only when it ends in '期'.
        QCOMPARE(PeriodsOfBoxText("20期").value_or(-1), 20);
        QVERIFY(!PeriodsOfBoxText("20").has_value());
        // Going back one from serial 1 wraps to 120, and going back zero from 120 stays at 120.
        QCOMPARE(SerialBefore(1, 1), 120);
        QCOMPARE(SerialBefore(120, 0), 120);
    }
};

QTEST_APPLESS_MAIN(TestPlanBrowsing)
#include "TestPlanBrowsing.moc"
