/*
 * Exercises ConfigDb, the desktop program's SQLite store, on files in one QTemporaryDir shared by
 * the class. Each test opens a file of its own name, so tests never see each other's data. The
 * store keeps run count and version, the remembered login, update links, draws keyed by period,
 * and schemes with their plans. Tests use its public calls, and they reach past them through db()
 * with raw SQL and triggers to inspect the schema or force failures. Failure tests check that
 * every StoreError carries a Chinese message naming the file and that damaged() is set only for
 * damage.
 */
#include "ConfigDb.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace qinglan;

namespace {

// The serial is everything after the sixth character of the period, so a code ending in 024 gives
// 24. A period of six characters or fewer makes this throw.
DrawRecord Draw(const char* date, const char* period, const char* number)
{
    return DrawRecord{date, period, number, std::stoi(std::string(period).substr(6))};
}

// Keeps the periods in the order the store returned them, so order can be compared.
QStringList Periods(const std::vector<DrawRecord>& draws)
{
    QStringList periods;
    for (const auto& draw : draws)
        periods << q(draw.period);
    return periods;
}

} // namespace

class TestConfigDb : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class and is removed with the test object.
    QTemporaryDir m_dir;
    std::string path(const char* name) const { return s(m_dir.filePath(name)); }

private slots:
    void createsSchemaOnFirstUse()
    {
        ConfigDb db(path("fresh.db"), "1.1.0");
        QCOMPARE(db.readRunCount(), 0);
        QCOMPARE(q(db.readVersion()), QString("1.1.0"));
        QVERIFY(!db.readLogin().has_value());
        QVERIFY(db.recentDraws(10).empty());
        // A new file gets schema version 1 and WAL journaling.
        QCOMPARE(db.db().userVersion(), 1);
        auto mode = db.db().prepare("PRAGMA journal_mode");
        QVERIFY(mode.step());
        QCOMPARE(q(mode.text(0)), QString("wal"));
        // Counts the six expected tables by name, so any missing one lowers the count.
        auto tables = db.db().prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                      "('ver', 'login', 'updates', '奖号', '方案名称', '方案明细')");
        QVERIFY(tables.step());
        QCOMPARE(tables.integer(0), 6);
    }

    // A FIFO where the database should be, whose writer stays but never writes: refused before
    // SQLite reads it, for writing and for reading alike. Each open has 5 s on a thread of its own.
    void databaseThatIsNoRegularFileIsRefused_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-write") << false;
        QTest::newRow("read-only") << true;
    }
    void databaseThatIsNoRegularFileIsRefused()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const std::string fifo = s(dir.filePath("Config.db"));
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        // On Linux, O_RDWR opens a FIFO without blocking and keeps a writer present. A reader that
        // opened it would then wait for data instead of seeing end of file.
        int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        // The open runs on its own thread so that a hang shows as a timeout. The lambda copies
        // fifo and readOnly.
        auto opening = std::async(std::launch::async, [fifo, readOnly]() -> std::string {
            try {
                // Each object exists only to run its constructor and is destroyed at once.
                if (readOnly)
                    ConfigDb db(fifo, ConfigDb::ReadOnly{});
                else
                    ConfigDb db(fifo);
            } catch (const StoreError& e) {
                return e.what();
            }
            return "opened";
        });
        // Waits at most five seconds. The future's destructor would still wait for the thread, so
        // the writer must be closed before the function can end.
        const bool ended = opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        ::close(writer); // lets a waiting reader go, so that the failure is reported instead of hanging
        QVERIFY2(ended, "opening the database waited for what is on the other side");
        // The expected text is the fixed Chinese lead followed by the FIFO's path. get() also
        // rethrows anything else the thread threw.
        QCOMPARE(q(opening.get()), "不是普通文件：" + q(fifo));
    }

    void firstRunHappensOnce()
    {
        ConfigDb db(path("firstrun.db"));
        // Only a run count of 0 counts as a first run, and completing it sets the count to 1.
        QVERIFY(db.completeFirstRun());
        QCOMPARE(db.readRunCount(), 1);
        QVERIFY(!db.completeFirstRun());
        db.writeRunCount(5);
        // Any nonzero count means the first run is over.
        QVERIFY(!db.completeFirstRun());
        QCOMPARE(db.readRunCount(), 5);
    }

    void reopeningKeepsData()
    {
        {
            ConfigDb db(path("reopen.db"), "1.1.0");
            db.writeRunCount(1);
            db.addDrawIfMissing(Draw("2016-12-01", "161201024", "80317"));
        }
        ConfigDb db(path("reopen.db"), "9.9.9");
        QCOMPARE(db.readRunCount(), 1);
        // The version given at reopening is ignored, because the stored one stays.
        QCOMPARE(q(db.readVersion()), QString("1.1.0"));
        QCOMPARE(db.recentDraws(5).size(), std::size_t(1));
    }

    void newestFirstOrder()
    {
        ConfigDb db(path("order.db"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201001", "11111"));
        db.addDrawIfMissing(Draw("2016-12-02", "161202001", "22222"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201120", "33333"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201119", "44444"));
        db.addDrawIfMissing(Draw("2016-11-30", "161130120", "55555"));
        // Newest first across days: period codes begin with the date, so a later day ranks above a
        // higher serial.
        QCOMPARE(Periods(db.recentDraws(10)),
                 (QStringList{"161202001", "161201120", "161201119", "161201001", "161130120"}));
        QCOMPARE(Periods(db.recentDraws(2)), (QStringList{"161202001", "161201120"}));
        // recentDrawNumbers gives only the numbers, in the same order.
        QCOMPARE(db.recentDrawNumbers(3), (std::vector<std::string>{"22222", "33333", "44444"}));
        // A limit of 0 gives nothing, not everything.
        QVERIFY(db.recentDraws(0).empty());
        const auto first = db.recentDraws(1).front();
        QCOMPARE(first, Draw("2016-12-02", "161202001", "22222"));
    }

    void addDrawOnlyWhenMissing()
    {
        ConfigDb db(path("missing.db"));
        QVERIFY(db.addDrawIfMissing(Draw("2016-12-01", "161201024", "80317")));
        // A period already stored keeps its first number, and false says nothing was written.
        QVERIFY(!db.addDrawIfMissing(Draw("2016-12-01", "161201024", "99999")));
        QCOMPARE(db.recentDraws(10).size(), std::size_t(1));
        QCOMPARE(q(db.recentDraws(1).front().number), QString("80317"));
        // The number isn't checked for digits, so a placeholder is stored as given.
        QVERIFY(db.addDrawIfMissing(Draw("2016-12-01", "161201025", "——")));
    }

    void distinctNumbersAmongNewest()
    {
        ConfigDb db(path("distinct.db"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201001", "12345")); // oldest: outside the window
        db.addDrawIfMissing(Draw("2016-12-01", "161201002", "11111"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201003", "12345"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201004", "12345"));
        // The window is the three newest draws, serials 2 to 4. Serial 1 falls outside, yet 12345
        // still appears once from the window. The order is unspecified, hence the sort.
        auto numbers = db.distinctRecentDrawNumbers(3);
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (std::vector<std::string>{"11111", "12345"}));
        // A window of 1 holds only serial 4.
        QCOMPARE(db.distinctRecentDrawNumbers(1), (std::vector<std::string>{"12345"}));
    }

    void replacingADayKeepsOtherDays()
    {
        ConfigDb db(path("replace.db"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201001", "11111"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201002", "22222"));
        db.addDrawIfMissing(Draw("2016-12-02", "161202001", "33333"));
        // Every row of that day is replaced by the list: serial 2 disappears, serial 1 takes the
        // new number, serial 3 is added, and the other day is untouched.
        db.replaceDay("2016-12-01", {Draw("2016-12-01", "161201001", "44444"), Draw("2016-12-01", "161201003", "55555")});
        QCOMPARE(Periods(db.recentDraws(10)), (QStringList{"161202001", "161201003", "161201001"}));
        QCOMPARE(q(db.recentDraws(10).back().number), QString("44444"));
    }

    void replacingADayIsAllOrNothing()
    {
        ConfigDb db(path("atomic.db"));
        db.addDrawIfMissing(Draw("2016-12-01", "161201001", "11111"));
        // The trigger refuses only the second row of the replacement, so replaceDay fails part-way
        // through.
        db.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON 奖号 WHEN NEW.开奖号 = 'bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(StoreError, db.replaceDay("2016-12-01", {Draw("2016-12-01", "161201002", "22222"),
                                                                          Draw("2016-12-01", "161201003", "bad")}));
        // Nothing of the failed replacement stays: serial 1 keeps its place and serial 2 was not
        // added.
        QCOMPARE(Periods(db.recentDraws(10)), (QStringList{"161201001"}));
    }

    void loginKeepsOneAccountAndNoPassword()
    {
        ConfigDb db(path("login.db"));
        db.rememberLogin("alice");
        // The second call replaces the first, leaving a single row.
        db.rememberLogin("bob");
        QCOMPARE(q(db.readLogin().value()), QString("bob"));
        auto rows = db.db().prepare("SELECT count(*), max(password) FROM login");
        QVERIFY(rows.step());
        QCOMPARE(rows.integer(0), 1);
        // rememberLogin leaves the password column empty.
        QCOMPARE(q(rows.text(1)), QString());
        // A password written past the store is blanked by clearRememberedPassword.
        db.db().exec("UPDATE login SET password = 'left over'");
        db.clearRememberedPassword();
        auto cleared = db.db().prepare("SELECT password FROM login");
        QVERIFY(cleared.step());
        QCOMPARE(q(cleared.text(0)), QString());
    }

    void updatesList()
    {
        ConfigDb db(path("updates.db"));
        db.addUpdate("http://127.0.0.1:8601/a.zip");
        db.addUpdate("http://127.0.0.1:8601/b'c.zip");
        // The single quote must survive the round trip unchanged.
        QCOMPARE(db.readUpdates(),
                 (std::vector<std::string>{"http://127.0.0.1:8601/a.zip", "http://127.0.0.1:8601/b'c.zip"}));
        db.clearUpdates();
        QVERIFY(db.readUpdates().empty());
    }

    void schemeLifecycle()
    {
        ConfigDb db(path("schemes.db"));
        const std::vector<SchemePlanRecord> plans = {{"后三", "稳胆计划", 0}, {"后三", "3", 1}};
        SchemeRecord scheme;
        scheme.name = "我的'方案";
        scheme.play = "三星";
        scheme.positions = "后三";
        scheme.tolerance = "0,2";
        const auto id = db.createScheme(scheme, plans);
        QVERIFY(id.has_value());
        // A taken name gives no id.
        QVERIFY(!db.createScheme(scheme, {}).has_value()); // the name is taken
        QCOMPARE(db.schemeId("我的'方案"), id);
        QCOMPARE(q(db.schemeTolerance(*id).value()), QString("0,2"));
        QCOMPARE(db.schemePlans(*id), plans);

        const auto listed = db.schemesFor("三星", "后三");
        QCOMPARE(listed.size(), std::size_t(1));
        // A plan of mode 0 and one of mode 1 give the mixed text, as in schemeModeText.
        QCOMPARE(q(listed[0].mode), QString("混合"));
        QCOMPARE(listed[0].planCount, 2);
        QVERIFY(db.schemesFor("三星", "前三").empty());

        QVERIFY(db.updateSchemePlans("我的'方案", {{"后三", "1", 1}}));
        // A single mode-1 plan turns the listed mode into the rank text.
        QCOMPARE(q(db.schemesFor("三星", "后三")[0].mode), QString("排名"));
        QCOMPARE(db.schemePlans(*id).size(), std::size_t(1));
        // An unknown name returns false.
        QVERIFY(!db.updateSchemePlans("没有", {{"后三", "1", 1}}));

        // Deleting takes both the id and the name, and it removes the plans too.
        db.deleteScheme(*id, "我的'方案");
        QVERIFY(!db.schemeId("我的'方案").has_value());
        QVERIFY(db.schemePlans(*id).empty());
    }

    // Scheme names are one in any case of their letters: "A" is taken by "a".
    void schemeNamesIgnoreCase()
    {
        ConfigDb db(path("case.db"));
        const auto id = db.createScheme(SchemeRecord{0, "ab", "三星", "后三", "", 0, "0"}, {{"后三直选", "1", 1}});
        QVERIFY(id);
        // The upper-case name is refused even with another play and positions.
        QVERIFY(!db.createScheme(SchemeRecord{0, "AB", "二星", "前二", "", 0, "0"}, {}).has_value());
        QCOMPARE(db.schemeId("Ab"), id);
        QCOMPARE(db.openScheme("aB")->id, *id);
        // schemeNamed returns the stored spelling, not the one asked for.
        const auto named = db.schemeNamed("AB");
        QVERIFY(named);
        QCOMPARE(q(named->name), QString("ab"));
        QCOMPARE(q(named->play), QString("三星"));
        QCOMPARE(q(named->positions), QString("后三"));
        QVERIFY(db.updateSchemePlans("AB", {{"后三直选", "稳赢", 0}}));
        QCOMPARE(db.schemePlans(*id), (std::vector<SchemePlanRecord>{{"后三直选", "稳赢", 0}}));
        // Ignoring case doesn't make a longer name match.
        QVERIFY(!db.schemeNamed("abc"));

        // A store written before may hold both; each name still finds its own scheme.
        db.db().exec("INSERT INTO 方案名称 (方案名称, 玩法, 位数, 方式, 计划数量, 容错) "
                     "VALUES ('AB', '三星', '后三', '名称', 0, '0')");
        // With both names stored, each exact spelling finds its own row, and "Ab", which matches
        // neither exactly, still finds the older one.
        const auto upper = db.schemeId("AB");
        QVERIFY(upper && *upper != *id);
        QCOMPARE(db.schemeId("ab"), id);
        QCOMPARE(db.schemeId("Ab"), id);
    }

    void openSchemeReadsItWhole()
    {
        ConfigDb db(path("open.db"));
        const std::vector<SchemePlanRecord> plans = {{"后三直选", "稳赢", 0}, {"后三组选", "2", 1}};
        const auto id = db.createScheme(SchemeRecord{0, "甲", "三星", "后三", "", 0, "0,1"}, plans);
        const auto opened = db.openScheme("甲");
        QVERIFY(opened.has_value());
        // openScheme reads the scheme row and its plans together.
        QCOMPARE(opened->id, id.value());
        QCOMPARE(q(opened->tolerance), QString("0,1"));
        QCOMPARE(opened->plans, plans);
        QVERIFY(!db.openScheme("乙").has_value());
    }

    // A statement that fails half-way leaves the schemes as they were.
    void failedSchemeChangesLeaveNothing()
    {
        ConfigDb db(path("failing.db"));
        const auto id = db.createScheme(SchemeRecord{0, "甲", "三星", "后三", "", 0, "0"}, {{"后三直选", "1", 1}});
        // The trigger refuses every plan insert, so any change that writes plans fails at that
        // point.
        db.db().exec("CREATE TRIGGER refuse_plans BEFORE INSERT ON 方案明细 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(StoreError, db.createScheme(SchemeRecord{0, "乙", "三星", "后三", "", 0, "0"},
                                                             {{"后三直选", "稳赢", 0}}));
        QVERIFY_THROWS_EXCEPTION(StoreError, db.updateSchemePlans("甲", {{"后三直选", "稳赢", 0}}));
        // The refused new scheme left no row, and the old one keeps its plans and mode.
        QCOMPARE(db.schemesFor("三星", "后三").size(), std::size_t(1));
        const std::vector<SchemePlanRecord> kept = {{"后三直选", "1", 1}};
        QCOMPARE(db.schemePlans(*id), kept);
        QCOMPARE(q(db.schemesFor("三星", "后三")[0].mode), QString("排名"));
    }

    void schemeModeText_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<QString>("text");
        // Mode 0 reads as by name and mode 1 as by rank. Plans all of one kind give that kind, and
        // any mix gives the mixed text.
        QTest::newRow("by name") << QList<int>{0, 0} << "名称";
        QTest::newRow("by rank") << QList<int>{1} << "排名";
        QTest::newRow("both") << QList<int>{1, 0, 1} << "混合";
    }
    void schemeModeText()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QString, text);
        std::vector<SchemePlanRecord> plans;
        for (int mode : modes)
            plans.push_back({"类型", "计划", mode});
        QCOMPARE(q(ConfigDb::SchemeModeText(plans)), text);
    }

    void unopenableFileIsAnError()
    {
        // The constructor throws because the folder doesn't exist.
        QVERIFY_THROWS_EXCEPTION(StoreError, ConfigDb(path("no/such/folder/Config.db")));
    }

    // A write that fails tells the user which file and why, in Chinese; never SQLite's English.
    void failedWritesNameTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("pragma"); // makes the store fail as the case says
        QTest::addColumn<QString>("reason");
        // query_only makes every write fail as read-only, and a one-page limit leaves no room to
        // grow.
        QTest::newRow("read-only") << "PRAGMA query_only = ON" << "只读";
        QTest::newRow("disk full") << "PRAGMA max_page_count = 1" << "磁盘空间已满";
    }
    void failedWritesNameTheFileAndTheReason()
    {
        QFETCH(QString, pragma);
        QFETCH(QString, reason);
        // The data tag goes into the file name, so each row gets a fresh file in the shared
        // folder.
        const std::string file = path(("fails-" + std::string(QTest::currentDataTag()) + ".db").c_str());
        ConfigDb db(file);
        db.db().exec(s(pragma));
        // Whole days until the store refuses one; a full disk may take a day or two first.
        bool refused = false;
        // Writes up to 30 days of 120 draws each and stops at the first day that is refused.
        for (int d = 1; d <= 30 && !refused; ++d) {
            const QString date = QString("2016-12-%1").arg(d, 2, 10, QChar('0'));
            std::vector<DrawRecord> day;
            for (int serial = 1; serial <= 120; ++serial) {
                // Nine digits: a fixed prefix, the two-digit day and the three-digit serial.
                const QString period = QString("1612%1%2").arg(d, 2, 10, QChar('0')).arg(serial, 3, 10, QChar('0'));
                day.push_back(DrawRecord{s(date), s(period), "12345", serial});
            }
            try {
                db.replaceDay(s(date), day);
            } catch (const StoreError& e) {
                refused = true;
                const QString message = QString::fromUtf8(e.what());
                // The message must start with the fixed lead, the file path and a full-width
                // colon.
                const QString lead = "无法写入数据库文件 " + q(file) + "：";
                QVERIFY2(message.startsWith(lead), qPrintable(message));
                const QString why = message.mid(lead.size());
                QVERIFY2(why.contains(reason), qPrintable(message));
                // No run of three Latin letters may follow the lead, which rules out English words
                // while leaving the path free.
                QVERIFY2(!why.contains(QRegularExpression("[A-Za-z]{3,}")), qPrintable(message));
                // A refused write is not reported as damage.
                QVERIFY(!e.damaged());
                // The refused day left no rows behind.
                QCOMPARE(db.drawCountOn(s(date)), std::size_t(0));
            }
        }
        QVERIFY(refused);
    }

    // Every failure the machine can hand the store is told in Chinese, with the file: what was
    // being done, which file, and why. SQLite's own English ("database is locked") never stands
    // in for the reason; where the reason quotes it, it follows the Chinese in brackets.
    void everyStoreFailureIsSaidInChinese_data()
    {
        QTest::addColumn<int>("code"); // as SQLite gives it, extended codes too
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("quotesSqlite"); // SQLite's words follow in brackets
        // quotes defaults to false, so only the last two rows expect SQLite's text.
        const auto row = [](const char* name, int code, const char* reason, bool quotes = false) {
            QTest::newRow(name) << code << QString::fromUtf8(reason) << quotes;
        };
        row("read-only", SQLITE_READONLY, "文件是只读的，无法保存更改");
        // Extended codes share the reason of their primary code; SQLITE_READONLY_DBMOVED, for
        // example, reads like SQLITE_READONLY.
        row("read-only, file moved", SQLITE_READONLY_DBMOVED, "文件是只读的，无法保存更改");
        row("disk full", SQLITE_FULL, "磁盘空间已满");
        row("busy", SQLITE_BUSY, "文件正被其他程序使用");
        row("busy, snapshot", SQLITE_BUSY_SNAPSHOT, "文件正被其他程序使用");
        row("locked", SQLITE_LOCKED, "文件正被其他程序使用");
        row("locked, shared cache", SQLITE_LOCKED_SHAREDCACHE, "文件正被其他程序使用");
        row("lock protocol", SQLITE_PROTOCOL, "文件正被其他程序使用");
        row("corrupt", SQLITE_CORRUPT, "文件已损坏");
        row("corrupt index", SQLITE_CORRUPT_INDEX, "文件已损坏");
        row("not a database", SQLITE_NOTADB, "文件已损坏，或者不是数据库文件");
        row("cannot open", SQLITE_CANTOPEN, "无法打开文件");
        row("cannot open, a folder", SQLITE_CANTOPEN_ISDIR, "无法打开文件");
        row("I/O", SQLITE_IOERR, "读写磁盘时出错");
        row("I/O, short read", SQLITE_IOERR_SHORT_READ, "读写磁盘时出错");
        row("I/O, fsync", SQLITE_IOERR_FSYNC, "读写磁盘时出错");
        row("I/O, lock", SQLITE_IOERR_LOCK, "读写磁盘时出错");
        row("permission", SQLITE_PERM, "没有访问权限");
        row("authorisation", SQLITE_AUTH, "没有访问权限");
        row("out of memory", SQLITE_NOMEM, "内存不足");
        row("file too large", SQLITE_NOLFS, "文件太大");
        // Which rule refused a row, or what else went wrong, is worth keeping as SQLite says it.
        row("constraint", SQLITE_CONSTRAINT_UNIQUE, "数据不符合数据库的约束", true);
        row("any other", SQLITE_ERROR, "数据库出错", true);
    }
    void everyStoreFailureIsSaidInChinese()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(bool, quotesSqlite);
        // The path need not exist, since DescribeStoreFailure only builds text.
        const std::string file = path("folder/Config.db");
        // sqlite3_errstr gives SQLite's own English for the code.
        const QString english = QString::fromUtf8(sqlite3_errstr(code));
        // All three verbs must follow the same pattern: a lead with the verb and the file, then
        // the reason, then a full stop.
        for (const char* doing : {"打开", "读取", "写入"}) {
            const QString message = q(DescribeStoreFailure(doing, file, code, s(english)));
            const QString lead = QString("无法%1数据库文件 %2：").arg(QString::fromUtf8(doing), q(file));
            QVERIFY2(message.startsWith(lead), qPrintable(message));
            const QString why = message.mid(lead.size());
            QVERIFY2(why.startsWith(reason), qPrintable(message));
            // The reason ends with a full-width full stop.
            QVERIFY2(why.endsWith("。"), qPrintable(message));
            // Quoted cases are exactly the reason, SQLite's text in full-width brackets, then the
            // stop; other cases hold no Latin letter at all.
            if (quotesSqlite)
                QCOMPARE(why, reason + "（" + english + "）。");
            else
                QVERIFY2(!why.contains(QRegularExpression("[A-Za-z]")), qPrintable(message));
        }
    }

    // A damaged file is found: by the quick check where the file still opens, by the first
    // statement where it is no database at all.
    void damagedFilesAreFound()
    {
        const std::string file = path("damaged.db");
        {
            ConfigDb db(file);
            std::vector<DrawRecord> day;
            // 120 serials make one whole day.
            for (int serial = 1; serial <= 120; ++serial)
                day.push_back(Draw("2016-12-01", qPrintable(QString("161201%1").arg(serial, 3, 10, QChar('0'))), "12345"));
            // Three rounds of replaceDay grow the file beyond four pages.
            for (const char* date : {"2016-12-01", "2016-12-02", "2016-12-03"})
                db.replaceDay(date, day);
            // An empty string means the check found nothing.
            QCOMPARE(db.integrityProblem(), std::string());
        }
        // Scribble over the pages after the first, where the tables and indexes live.
        QFile raw(q(file));
        QVERIFY(raw.open(QIODevice::ReadWrite));
        // Assuming 4096-byte pages, bytes 8192 to 16383 are overwritten, while the first two pages
        // stay intact and keep the file recognisable as a database.
        QVERIFY(raw.size() > 4 * 4096);
        raw.seek(2 * 4096);
        raw.write(QByteArray(2 * 4096, '\x5a'));
        raw.close();
        // Either outcome passes. Opening may already meet the damage and throw with damaged() set,
        // or it opens and integrityProblem reports the damage.
        try {
            ConfigDb db(file);
            QVERIFY(!db.integrityProblem().empty());
        } catch (const StoreError& e) {
            QVERIFY2(e.damaged(), e.what());
        }

        QFile text(m_dir.filePath("text.db"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // 8 KiB of one letter has no SQLite header, so the file is no database at all.
        text.write(QByteArray(8192, 'x'));
        text.close();
        try {
            ConfigDb db(s(text.fileName()));
            QFAIL("a text file opened as a database");
        } catch (const StoreError& e) {
            QVERIFY(e.damaged());
            // The message must name the file and call it damaged.
            QVERIFY2(QString::fromUtf8(e.what()).contains(text.fileName()), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains("损坏"), e.what());
        }
    }
};

QTEST_APPLESS_MAIN(TestConfigDb)
#include "TestConfigDb.moc"
