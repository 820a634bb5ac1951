#include "FileAccessAsNobody.h"
#include "HistoryFixture.h"
#include "SqliteDb.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <optional>

using namespace qinglan;
using namespace qinglan::tool;

namespace {

// Every file of the folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const auto& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        files.insert(name, file.readAll());
    }
    return files;
}

// The stores a data folder may hold when a reading command is run on it.
enum class Store
{
    Missing,    // no Config.db, no data.db
    Empty,      // both files of 0 bytes
    Rollback,   // both in rollback-journal mode, as earlier versions and other tools leave them
    WriteAhead, // both in write-ahead-log mode, as the program leaves Config.db
    LeftOver,   // write-ahead-log mode with an empty log and an index beside it, as a reader left them
};

void MakeStore(const QString& folder, Store store)
{
    const QString config = QDir(folder).filePath("Config.db");
    const QString fiveStar = QDir(folder).filePath("data.db");
    if (store == Store::Missing)
        return;
    if (store == Store::Empty) {
        for (const auto& path : {config, fiveStar}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
        }
        return;
    }
    StoreHistory(s(config), MakeHistory(300));
    const char* mode =
        store == Store::Rollback ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL";
    {
        SqliteDb db(s(config), SqliteDb::Mode::ReadWriteCreate);
        db.exec(mode);
    }
    {
        SqliteDb db(s(fiveStar), SqliteDb::Mode::ReadWriteCreate);
        db.exec(mode);
        db.exec("CREATE TABLE 五星号 (号码 TEXT)");
        db.exec("INSERT INTO 五星号 VALUES ('12345')");
    }
    if (store == Store::LeftOver) {
        QFile log(config + "-wal");
        QFile index(config + "-shm");
        if (!log.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly) ||
            index.write(QByteArray(32768, '\0')) != 32768)
            qFatal("cannot write beside %s", qPrintable(config));
    }
}

} // namespace

// A command that only reads leaves the data folder as it found it: no schema written into an empty
// file, no store made where there was none, no journal mode switched, and on a store at rest (no
// program on it, nothing written) no -wal or -shm made either; and it reads a read-only folder.
class TestReadingCommandsLeaveDisk : public QObject
{
    Q_OBJECT

private slots:
    void folderUnchanged_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("readOnly"); // the data folder and its files may not be written
        struct Command
        {
            const char* name;
            QStringList args; // "@" is the data folder, "$name" a file of the inputs folder
        };
        const Command commands[] = {
            {"verify",
             {"verify", "--positions", "45", "--periods", "10", "--bets", "$bets.txt", "--data-dir", "@"}},
            {"backtest 3x",
             {"backtest", "3x", "--settings", "$three.json", "--periods", "20", "--data-dir", "@"}},
            {"backtest 5x",
             {"backtest", "5x", "--settings", "$five.json", "--periods", "20", "--data-dir", "@"}},
            {"trend", {"trend", "--periods", "all", "--csv", "--data-dir", "@"}},
            {"make 5x", {"make", "5x", "--settings", "$five.json", "--data-dir", "@"}},
            {"intersect", {"intersect", "--tolerance", "0", "$bets.txt"}},
            {"scheme-test", {"scheme-test", "$reply.html"}},
            {"convert --pane", {"convert", "--pane", "$pane.txt", "二星_后二_单式6x6_1期_1"}},
            {"export-history", {"export-history", "--data-dir", "@"}},
            {"import-history --check", {"import-history", "$history.txt", "--check", "--data-dir", "@"}},
        };
        const std::pair<const char*, Store> stores[] = {{"no store", Store::Missing},
                                                        {"0-byte files", Store::Empty},
                                                        {"rollback journal", Store::Rollback},
                                                        {"write-ahead log", Store::WriteAhead},
                                                        {"an empty log left beside it", Store::LeftOver}};
        for (const auto& command : commands) {
            for (const auto& [storeName, store] : stores) {
                for (const bool readOnly : {false, true})
                    QTest::addRow("%s, %s%s", command.name, storeName, readOnly ? ", read-only folder" : "")
                        << command.args << int(store) << readOnly;
            }
        }
    }

    void folderUnchanged()
    {
        QFETCH(QStringList, args);
        QFETCH(int, store);
        QFETCH(bool, readOnly);
        QTemporaryDir data;
        QTemporaryDir inputs;
        WriteFile(inputs, "bets.txt", "12 34 56");
        WriteFile(inputs, "three.json", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})");
        WriteFile(inputs, "five.json", R"({"sums": [20, 21, 22]})");
        WriteFile(inputs, "reply.html", "<html><body></body></html>");
        WriteFile(inputs, "pane.txt", "");
        WriteFile(inputs, "history.txt", "20190417-001,11111\n");
        MakeStore(data.path(), Store(store));
        for (auto& arg : args) {
            if (arg == "@")
                arg = data.path();
            else if (arg.startsWith('$'))
                arg = inputs.filePath(arg.mid(1));
        }
        const auto before = Snapshot(data.path());

        // Root is bound by no permission: its file access is checked as the user nobody's.
        std::optional<FileAccessAsNobody> asNobody;
        if (readOnly) {
            if (::geteuid() == 0) {
                FileAccessAsNobody{inputs.path()}; // the inputs become nobody's too
                asNobody.emplace(data.path());
                if (!asNobody->acting())
                    QSKIP("no file access as the user nobody");
            }
            for (const auto& name : before.keys())
                QVERIFY(QFile::setPermissions(QDir(data.path()).filePath(name), QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const ToolRun run = RunToolWith(args);
        asNobody.reset();
        if (readOnly)
            QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // A store that holds the history opens on a read-only folder as on any other.
        if (readOnly && Store(store) != Store::Missing && Store(store) != Store::Empty)
            QVERIFY2(!run.err.contains("无法打开数据库文件"), qPrintable(run.err));
        const auto after = Snapshot(data.path());
        QCOMPARE(after.keys(), before.keys());
        for (const auto& name : before.keys())
            QVERIFY2(after[name] == before[name], qPrintable(name + " changed"));
    }
};

QTEST_APPLESS_MAIN(TestReadingCommandsLeaveDisk)
#include "TestReadingCommandsLeaveDisk.moc"
