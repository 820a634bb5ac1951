#include "AppFixture.h"
#include "ServingThread.h"
#include "StagedDownload.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

using namespace qinglan;

namespace {

// A server of files of any size that never holds one in memory: /NAME-SIZE sends SIZE bytes,
// with their length declared; /NAME-SIZE-undeclared sends them without a length, ended only by
// the closed connection, as a server that lies about nothing but says nothing would.
class StreamingServer
{
public:
    QString url() const { return m_serving.url(); }
    QList<QByteArray> targets() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_targets;
    }

private:
    static constexpr qint64 kChunk = 1024 * 1024;

    void serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        auto left = std::make_shared<qint64>(-1);
        const auto pump = [socket, left] {
            while (*left > 0 && socket->bytesToWrite() < 4 * kChunk) {
                const qint64 size = std::min(*left, kChunk);
                socket->write(QByteArray(size, 'x'));
                *left -= size;
            }
            if (*left == 0 && socket->bytesToWrite() == 0) {
                *left = -1;
                socket->disconnectFromHost();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, left, pump] {
            if (*left >= 0 || request->contains("\r\n\r\n"))
                return;
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray target = request->split(' ').value(1);
            {
                const QMutexLocker lock(&m_mutex);
                m_targets.append(target);
            }
            const QList<QByteArray> parts = target.split('-');
            const qint64 size = parts.value(1).toLongLong();
            const bool declared = !target.endsWith("-undeclared");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" +
                          (declared ? "Content-Length: " + QByteArray::number(size) + "\r\n" : QByteArray()) +
                          "Connection: close\r\n\r\n");
            *left = size;
            pump();
        });
    }

    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
    ServingThread m_serving{[this](QTcpSocket* socket) { serve(socket); }}; // last: stops first
};

} // namespace

// qinglan-update as the login window starts it: it reads the update list of Config.db and puts
// the files into the staging folder, never anywhere else, and never runs them.
class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void downloadsIntoTheStagingFolderOnly()
    {
        AppFixture app;
        const QString server = app.settings->get(app::SettingKeys::PlanServer);
        auto& db = *app.services->configDb;
        db.addUpdate((server + "/QingLanPC/Readme.rtf").toStdString());
        db.addUpdate((server + "/QingLanPC/..%2F..%2Fescape.rtf").toStdString());
        db.addUpdate("file:///etc/hostname");
        app.services->configDb.reset();

        QProcess updater;
        updater.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-update"),
                      {QStringLiteral("--data-dir"), app.dir.path(), QStringLiteral("--no-restart")});
        QVERIFY(updater.waitForFinished(30000));
        const QString output = QString::fromUtf8(updater.readAllStandardOutput());
        QCOMPARE(updater.exitCode(), 1); // one address was refused
        QVERIFY2(output.contains("已跳过 file:///etc/hostname"), qPrintable(output));

        const QDir staging(app.dir.filePath("updates"));
        QFile readme(staging.filePath("Readme.rtf"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QVERIFY(readme.readAll().startsWith("{\\rtf"));
        const QStringList entries = staging.entryList(QDir::Files);
        for (const auto& entry : entries)
            QVERIFY2(!entry.contains('/') && !entry.startsWith('.'), qPrintable(entry));
        QVERIFY(!QFile::exists(app.dir.filePath("escape.rtf")));
        QVERIFY(!QFile::exists(QDir(app.dir.path()).absoluteFilePath("../escape.rtf")));
    }

    // A server that sends more than an update can be: each file streams to disk and stops at its
    // cap, the run stops at its total, and a list longer than any update is not fetched at all.
    // Nothing cut off is left in the staging folder, under its own name or another.
    void hostileServerIsCapped_data()
    {
        QTest::addColumn<QStringList>("files");  // NAME-SIZE or NAME-SIZE-undeclared, in list order
        QTest::addColumn<QStringList>("stored"); // what the staging folder holds afterwards
        QTest::addColumn<QStringList>("said");   // in the updater's output
        QTest::addColumn<int>("requests");
        const qint64 fileCap = kMaxUpdateFileBytes;
        const qint64 near = fileCap - 4 * 1024 * 1024; // under the file's cap; five of them pass the total
        const auto file = [](const QString& name, qint64 size, bool declared = true) {
            return QStringLiteral("%1-%2%3").arg(name).arg(size).arg(declared ? "" : "-undeclared");
        };
        QTest::newRow("one file at the cap") << QStringList{file("a", fileCap)} << QStringList{file("a", fileCap)}
                                              << QStringList{"完成"} << 1;
        QTest::newRow("a file over the cap, declared")
            << QStringList{file("big", fileCap + 1), file("b", 10)} << QStringList{file("b", 10)}
            << QStringList{file("big", fileCap + 1) + " 大于单个文件的上限 64 MB", "未完成：1 个文件未下载"} << 2;
        QTest::newRow("a file over the cap, undeclared")
            << QStringList{file("endless", 10 * fileCap, false)} << QStringList()
            << QStringList{file("endless", 10 * fileCap, false) + " 大于单个文件的上限 64 MB"} << 1;
        QTest::newRow("two addresses, one file name")
            << QStringList{"one/" + file("f", 10), "two/" + file("f", 10)}
            << QStringList{file("f", 10), file("f", 10) + "-2"} << QStringList{"完成"} << 2;
        QStringList tooMany;
        for (int i = 0; i <= kMaxUpdateFiles; ++i)
            tooMany << file(QStringLiteral("f%1").arg(i), 10);
        QTest::newRow("a list too long") << tooMany << QStringList()
                                         << QStringList{QStringLiteral("更新列表有 %1 个文件").arg(kMaxUpdateFiles + 1)} << 0;
        const QStringList four{file("p1", near), file("p2", near), file("p3", near), file("p4", near)};
        QTest::newRow("a total over the cap, declared")
            << four + QStringList{file("p5", near), file("p6", 10)} << four
            << QStringList{file("p5", near) + " 会使本次下载的总量超过上限 256 MB",
                           file("p6", 10) + "：本次下载的总量已到上限"}
            << 5;
        QTest::newRow("a total over the cap, undeclared")
            << four + QStringList{file("p5", near, false)} << four
            << QStringList{file("p5", near, false) + " 会使本次下载的总量超过上限 256 MB"} << 5;
    }
    void hostileServerIsCapped()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, said);
        QFETCH(int, requests);
        StreamingServer server;
        QTemporaryDir dir;
        {
            ConfigDb db(dir.filePath("Config.db").toStdString());
            for (const QString& name : files)
                db.addUpdate((server.url() + "/" + name).toStdString());
        }
        QProcess updater;
        updater.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-update"),
                      {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--no-restart")});
        QVERIFY(updater.waitForFinished(120000));
        const QString output = QString::fromUtf8(updater.readAllStandardOutput());
        QCOMPARE(updater.exitCode(), stored.size() == files.size() ? 0 : 1);
        for (const QString& text : said)
            QVERIFY2(output.contains(text), qPrintable(output.right(2000)));
        QCOMPARE(server.targets().size(), requests);

        const QDir staging(dir.filePath("updates"));
        QCOMPARE(staging.entryList(QDir::Files | QDir::Hidden, QDir::Name), stored);
        for (const QString& name : stored)
            QCOMPARE(QFileInfo(staging.filePath(name)).size(), name.section('-', 1, 1).toLongLong());
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "TestUpdater.moc"
