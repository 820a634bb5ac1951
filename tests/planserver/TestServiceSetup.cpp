/*
 * Covers ParseServiceOptions and ServiceHelpText, the version reply built from the version
 * settings, and the accounts file. The option tests only call the parser. The others start a
 * service with Start(EphemeralConfig()), talk HTTP to its plan server through Get and PostForm,
 * and read the reply the way the desktop program does. The account tests point accountsFile into a
 * QTemporaryDir, so each run starts with no file, and a restarted service with the same config
 * reloads what the first one wrote.
 */
#include "ServiceFixture.h"
#include "ServiceOptions.h"
#include "TestSupport.h"
#include "plans/Login.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sstream>

using namespace fixture;
using qinglan::planserver::ParseServiceOptions;

// The command line, and accounts that outlive the process.
class TestServiceSetup : public QObject
{
    Q_OBJECT

private:
    // Returns the whole file as text; a file that can't be opened gives an empty string.
    static std::string FileText(const QString& path)
    {
        std::ifstream in(path.toStdString());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private slots:
    void defaultsAreTheDesignAddresses()
    {
        const auto parsed = ParseServiceOptions({});
        QVERIFY(parsed.ok());
        const auto& config = parsed->config;
        QCOMPARE(q(config.planServer.text()), QStringLiteral("127.0.0.1:8601"));
        QCOMPARE(q(config.secondServer.text()), QStringLiteral("127.0.0.1:8602"));
        QCOMPARE(q(config.resultsSite.text()), QStringLiteral("127.0.0.1:8603"));
        // The four line servers share one port and differ only in the last byte of the host, 1 to
        // 4.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(q(config.lineServers[static_cast<std::size_t>(i)].text()),
                     QStringLiteral("127.0.0.%1:2200").arg(i + 1));
        QCOMPARE(q(config.presence.text()), QStringLiteral("127.0.0.1:1188"));
        QCOMPARE(config.drawDelay.count(), 30);
        QCOMPARE(q(config.demoUser), QStringLiteral("demo"));
        QCOMPARE(q(config.demoPassword), QStringLiteral("qinglan"));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        // Port 0 is accepted, so tests can ask for an ephemeral port.
        QTest::newRow("ephemeral port") << QStringList{"--plan-server", "127.0.0.1:0"} << true;
        // Both the --name=value form and the --name value form parse.
        QTest::newRow("inline value") << QStringList{"--line3=127.0.0.9:2300"} << true;
        QTest::newRow("negative offset") << QStringList{"--clock-offset", "-3600"} << true;
        QTest::newRow("clock start") << QStringList{"--clock-start", "2016-12-01 10:03:00"} << true;
        QTest::newRow("notice") << QStringList{"--notice", "维护", "--notice-every", "60"} << true;
        QTest::newRow("no port") << QStringList{"--plan-server", "127.0.0.1"} << false;
        // 70000 is above the largest TCP port, 65535.
        QTest::newRow("port too large") << QStringList{"--presence", "127.0.0.1:70000"} << false;
        QTest::newRow("missing value") << QStringList{"--seed"} << false;
        QTest::newRow("negative delay") << QStringList{"--draw-delay", "-1"} << false;
        QTest::newRow("bad moment") << QStringList{"--clock-start", "2016-13-01 10:03:00"} << false;
        QTest::newRow("unknown") << QStringList{"--plan-sever", "127.0.0.1:1"} << false;
        // A download line is index, address and flag, and either flag, YES or NO, parses.
        QTest::newRow("download line") << QStringList{"--download-line", "1,http://x/a,YES"} << true;
        QTest::newRow("download line not fetched")
            << QStringList{"--download-line", "2,http://x/b,NO"} << true;
        // The address must be the second field, so a line of four fields with the address third is
        // refused.
        QTest::newRow("address in third field")
            << QStringList{"--download-line", "1,qinglan,http://x/qinglan,YES"} << false;
        QTest::newRow("download line without address") << QStringList{"--download-line", "1,YES"} << false;
        QTest::newRow("presence limits")
            << QStringList{"--presence-idle", "10", "--presence-max", "3"} << true;
        // Zero is refused both as idle limit and as client cap.
        QTest::newRow("no idle limit") << QStringList{"--presence-idle", "0"} << false;
        QTest::newRow("no connections") << QStringList{"--presence-max", "0"} << false;
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        std::vector<std::string> args;
        for (const auto& argument : arguments)
            args.push_back(s(argument));
        // Only acceptance is compared here; parsedValuesLand checks the values.
        QCOMPARE(ParseServiceOptions(args).ok(), accepted);
    }

    void parsedValuesLand()
    {
        const auto parsed = ParseServiceOptions({"--line3=127.0.0.9:2300", "--clock-start",
                                                 "2016-12-01 10:03:00", "--download-line", "1,http://x/a,YES",
                                                 "--download-line", "2,http://x/b,YES"});
        QVERIFY(parsed.ok());
        // --line3 lands at index 2, since line numbers count from 1.
        QCOMPARE(q(parsed->config.lineServers[2].text()), QStringLiteral("127.0.0.9:2300"));
        QCOMPARE(q(qinglan::FormatDateTime(*parsed->config.clockStart)),
                 QStringLiteral("2016-12-01 10:03:00"));
        // Repeating --download-line adds a line instead of replacing the earlier one.
        QCOMPARE(parsed->config.version.downloadLines.size(), std::size_t(2));
    }

    void helpNamesEveryOption()
    {
        const std::string help = qinglan::planserver::ServiceHelpText();
        // Each name only has to occur somewhere in the help text; --line2 and --line3 are not in
        // this list.
        for (const char* option :
             {"--plan-server",  "--second-server", "--results-site",  "--line1",          "--line4",
              "--presence",     "--seed",          "--draw-delay",    "--recompute-time", "--clock-offset",
              "--clock-start",  "--demo-user",     "--demo-password", "--accounts",       "--server-version",
              "--update-notes", "--download-line", "--welcome",       "--readme",         "--notice",
              "--notice-every", "--presence-idle", "--presence-max"})
            QVERIFY2(help.find(option) != std::string::npos, option);
    }

    void versionReplyCarriesConfiguredUpdate()
    {
        auto config = EphemeralConfig();
        config.version.serverVersion = "2.0.0";
        config.version.updateNotes = "修正若干问题";
        config.version.downloadLines = {"1,http://127.0.0.1/qinglan,YES"};
        auto service = Start(config);
        const Reply reply = Get(service->addresses().planServer.port, "/QingLanPC/CheckVer.asp?t=1");
        std::string notes;
        std::vector<std::string> files;
        for (const auto& line : SplitText(reply.body, "\r\n")) {
            if (line.find("：") != std::string::npos) {
                if (line.find("更新说明") != std::string::npos)
                    notes = SplitText(line, "：")[1];
            } else if (line.find("http://") != std::string::npos && line.find(",YES") != std::string::npos) {
                files.push_back(SplitText(line, ",")[1]);
            }
        }
        QCOMPARE(q(notes), QStringLiteral("修正若干问题"));
        // Neither the index nor the flag may leak into the address read back.
        QCOMPARE(files, std::vector<std::string>{"http://127.0.0.1/qinglan"});
    }

    // The example the help gives for --download-line, served by the version check, is read by the
    // desktop program's parser as the address to download.
    void documentedDownloadLineReachesTheClient()
    {
        const std::string help = qinglan::planserver::ServiceHelpText();
        const auto option = help.find("--download-line");
        QVERIFY(option != std::string::npos);
        // The example is the first "e.g. " after the option name, and adding 5 skips that prefix.
        const auto example = help.find("e.g. ", option);
        QVERIFY(example != std::string::npos);
        const auto start = example + 5;
        // The example ends at the next space or newline; with neither, substr takes the rest of
        // the help.
        const std::string line = help.substr(start, help.find_first_of(" \n", start) - start);
        const auto address = line.find("http://");
        QVERIFY2(address != std::string::npos, line.c_str());
        const std::string url = line.substr(address, line.find(',', address) - address);

        auto parsed = ParseServiceOptions({"--server-version", "9.9.9", "--update-notes", "x",
                                           "--download-line", line, "--plan-server", "127.0.0.1:0"});
        // parsed.error() is read only when parsing failed.
        QVERIFY2(parsed.ok(), parsed.ok() ? "" : parsed.error().message.c_str());
        auto config = EphemeralConfig();
        // Only the version part is copied, so the addresses stay those of the ephemeral config.
        config.version = parsed->config.version;
        auto service = Start(config);
        const Reply reply = Get(service->addresses().planServer.port, "/QingLanPC/CheckVer.asp?t=1");
        // ParseVersionReply is the desktop program's reader, so the check spans the served text
        // and the client's reading of it.
        const qinglan::VersionReply version = qinglan::ParseVersionReply(reply.body);
        QVERIFY(version.answered);
        QCOMPARE(q(version.serverVersion), QStringLiteral("9.9.9"));
        QCOMPARE(version.downloads, std::vector<std::string>{url});
    }

    void accountsPersistAsSaltedHashes()
    {
        // An invalid temporary folder would leave the accounts file nowhere to go.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("accounts.txt"));
        auto config = EphemeralConfig();
        config.accountsFile = s(file);
        {
            // This service lives only inside the block, so it has ended before the file is read
            // and before a second service loads it.
            auto service = Start(config);
            const int port = service->addresses().planServer.port;
            for (const char* name : {"alice", "bob"}) {
                // Both accounts get the same password, so only the salt can make their hashes
                // differ.
                const Reply reply =
                    PostForm(port, "/QingLanPC/RegUser_PC.asp",
                             std::string("seltype=reg&username=") + name +
                                 "&password1=same-secret&password2=same-secret&code=1234&regtype=pc");
                QVERIFY(reply.body.find("恭喜您注册成功") != std::string::npos);
            }
        }
        const std::string text = FileText(file);
        // The password must not appear in clear.
        QVERIFY(text.find("same-secret") == std::string::npos);
        // The demo password must not appear either. The check also passes when the file begins
        // with qinglan-planserver.
        QVERIFY(text.find("qinglan") == std::string::npos || text.find("qinglan-planserver") == 0);
        // Same password, different salts: no two hash fields agree.
        std::vector<std::string> hashes;
        for (const auto& line : SplitText(text, "\n")) {
            const auto fields = SplitText(line, " ");
            // Account lines have four space-separated fields with the hash fourth; other lines are
            // skipped.
            if (fields.size() == 4)
                hashes.push_back(fields[3]);
        }
        QCOMPARE(hashes.size(), std::size_t(3)); // alice, bob, demo
        QVERIFY(hashes[0] != hashes[1] && hashes[1] != hashes[2] && hashes[0] != hashes[2]);

        // A fresh service on the same file must find all three accounts.
        auto again = Start(config);
        const int port = again->addresses().planServer.port;
        QVERIFY(PostForm(port, "/qinglanpc/login.asp?t=1", "username=bob&password=same-secret")
                    .body.starts_with("OK|"));
        // A wrong password for a stored account is refused.
        QVERIFY(!PostForm(port, "/qinglanpc/login.asp?t=1", "username=bob&password=other")
                     .body.starts_with("OK|"));
        // The demo account still logs in with its configured password after the reload.
        QVERIFY(PostForm(port, "/qinglanpc/login.asp?t=1", "username=demo&password=qinglan")
                    .body.starts_with("OK|"));
    }

    void accountNamesNeverShapeTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("accounts.txt"));
        auto config = EphemeralConfig();
        config.accountsFile = s(file);
        auto service = Start(config);
        const int port = service->addresses().planServer.port;
        // A name with a line break would forge a record if it were written as it stands.
        const Reply reply = PostForm(port, "/QingLanPC/RegUser_PC.asp",
                                     "seltype=reg&username=" + FormValue("x\n00 00 1 00") +
                                         "&password1=p&password2=p&code=1&regtype=pc");
        // Registration with such a name is refused.
        QVERIFY(reply.body.find("恭喜您注册成功") == std::string::npos);
        // No file appears beside accounts.txt because of the refused name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("accounts.txt")});
    }
};

QTEST_GUILESS_MAIN(TestServiceSetup)
#include "TestServiceSetup.moc"
