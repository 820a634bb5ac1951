/*
 * Starts one plan service with an ephemeral config and sends HTTP requests to its plan server and
 * its second server. Each reply is checked against how the desktop client reads it: separators,
 * field counts, fixed phrases and where HTML markup may or may not appear. initTestCase starts the
 * service once and records both ports, and init sets the service clock back to the morning time
 * before every test function. Data-driven tests then move the clock to the moment they need.
 * SlowClients holds several server connections open so one test can show that a normal request
 * still gets its answer.
 */
#include "DrawSource.h"
#include "ServiceFixture.h"
#include "TestSupport.h"
#include "text/TextUtil.h"
#include "plans/PlanConversion.h"

#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace fixture;

namespace {

// Connections that start a request and then send one more header byte every 200 ms, so a read
// timeout never ends them; each holds a server worker until it is closed.
class SlowClients
{
public:
    SlowClients(int port, int count)
    {
        // A socket that fails to open or connect is skipped instead of ending the test, so
        // connected() can report fewer than count; answersBesideSlowClients requires all 6.
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                if (fd >= 0)
                    close(fd);
                continue;
            }
            // The headers never end with a blank line, so the server keeps reading the open
            // "X-Slow" value while the thread below keeps extending it.
            constexpr std::string_view start = "GET /getjianghao.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            m_fds.push_back(fd);
        }
        // m_fds is filled completely before this thread starts and is not changed until after
        // join, so the thread reads it without a lock.
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                for (const int fd : m_fds)
                    send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~SlowClients()
    {
        // The thread checks the flag once per loop, so join can wait up to one 200 ms sleep.
        // Descriptors are closed only after join, so the thread never writes to a closed or reused
        // descriptor.
        m_stop = true;
        m_thread.join();
        for (const int fd : m_fds)
            close(fd);
    }
    // Copying is deleted because the thread captures this and the object owns the descriptors; a
    // copy would close them a second time.
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    // Counts only the connections that succeeded, not the count requested.
    int connected() const { return static_cast<int>(m_fds.size()); }

private:
    std::vector<int> m_fds;
    // Atomic because the destructor writes it while the sending thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// The plan server's replies, read with the rules the desktop program applies to them.
class TestPlanHttpServer : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function: started in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<PlanService> m_service;
    int m_port = 0;
    // The second server wraps its lists and texts in an HTML body, which the tests take out with
    // BodyOf before reading them.
    int m_second = 0;

    // The time that init sets before every test function.
    static constexpr const char* kMorning = "2016-12-01 10:03:00";

    // An empty body is turned straight into no entries, so callers never get a list split from an
    // empty string.
    std::vector<std::string> Entries(const std::string& target)
    {
        const Reply reply = Get(m_port, target);
        if (reply.body.empty())
            return {};
        return SplitText(reply.body, ",");
    }

private slots:
    void initTestCase()
    {
        m_service = Start(EphemeralConfig());
        m_port = m_service->addresses().planServer.port;
        m_second = m_service->addresses().secondServer.port;
    }

    // Tests that move the clock would otherwise leave it moved for later tests.
    void init() { m_service->setClockTo(At(kMorning)); }

    // Traced with the 30 s delay: period 024 is drawn at 10:00:00 and appears only from 10:00:30,
    // so at 10:00:20 the latest is still 023. At 09:59:00 it is also 023, because nothing is drawn
    // in the gap before 024. Draw 120 at 00:00:00 keeps the date of 2016-12-01.
    void latestDrawFollowsPublication_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("date");
        // Draws are published 30 s after their draw time.
        QTest::newRow("before the delay") << "2016-12-01 10:00:20"
                                          << "161201023"
                                          << "2016-12-01";
        QTest::newRow("after the delay") << "2016-12-01 10:00:31"
                                         << "161201024"
                                         << "2016-12-01";
        QTest::newRow("night gap") << "2016-12-01 09:59:00"
                                   << "161201023"
                                   << "2016-12-01";
        QTest::newRow("midnight draw not out") << "2016-12-02 00:00:20"
                                               << "161201119"
                                               << "2016-12-01";
        QTest::newRow("midnight draw keeps its day") << "2016-12-02 00:00:31"
                                                     << "161201120"
                                                     << "2016-12-01";
        QTest::newRow("first of the day") << "2016-12-02 00:05:40"
                                          << "161202001"
                                          << "2016-12-02";
    }
    void latestDrawFollowsPublication()
    {
        QFETCH(QString, moment);
        QFETCH(QString, period);
        QFETCH(QString, date);
        m_service->setClockTo(At(moment.toUtf8().constData()));
        // The reply is "period|number|date". The number is checked against the draw source for
        // that period, so no drawn number is written into the test.
        const Reply reply = Get(m_port, "/getjianghao.asp?t=123456");
        QCOMPARE(reply.status, 200);
        const auto fields = SplitText(reply.body, "|");
        QCOMPARE(fields.size(), std::size_t(3));
        QCOMPARE(q(fields[0]), period);
        QCOMPARE(q(fields[1]), q(m_service->draws().drawOf(fields[0])->number));
        QCOMPARE(q(fields[2]), date);
    }

    void login_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("demo") << "username=demo&password=qinglan" << true;
        QTest::newRow("wrong password") << "username=demo&password=qinglan2" << false;
        QTest::newRow("unknown account") << "username=nobody&password=qinglan" << false;
        QTest::newRow("no fields") << "" << false;
    }
    void login()
    {
        QFETCH(QString, body);
        QFETCH(bool, accepted);
        const Reply reply = PostForm(m_port, "/qinglanpc/login.asp?t=20161201100300", s(body));
        // A rejected login still returns 200; only the presence of "OK|" separates acceptance from
        // rejection, which is what the client looks for.
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.find("OK|") != std::string::npos, accepted);
    }

    // If the server split the body at the raw "&" in the password, the stored password would be
    // "a". Login with "a" would then succeed, which the last check rules out.
    void formBodiesAreDecoded()
    {
        // A password with "&", "=", "+" and a blank arrives as typed when the body is encoded.
        const std::string password = "a&b=c+d e%";
        // Both password fields carry the same encoded value; the registration tests show that
        // fields that differ get none of the known phrases.
        const Reply reg =
            PostForm(m_port, "/QingLanPC/RegUser_PC.asp",
                     "seltype=reg&username=" + FormValue("表单用户") + "&password1=" + FormValue(password) +
                         "&password2=" + FormValue(password) + "&code=1234&regtype=pc");
        QVERIFY(reg.body.find("恭喜您注册成功") != std::string::npos);
        const Reply ok = PostForm(m_port, "/qinglanpc/login.asp?t=1",
                                  "username=" + FormValue("表单用户") + "&password=" + FormValue(password));
        QVERIFY(ok.body.find("OK|") != std::string::npos);
        const Reply cut =
            PostForm(m_port, "/qinglanpc/login.asp?t=1", "username=" + FormValue("表单用户") + "&password=a");
        QVERIFY(cut.body.find("OK|") == std::string::npos);
    }

    void readmeIsRtfWithLength()
    {
        const Reply reply = Get(m_port, "/QingLanPC/Readme.rtf?t=1");
        QCOMPARE(reply.status, 200);
        // The login window copies exactly Content-Length bytes.
        QCOMPARE(q(reply.contentLength), QString::number(reply.body.size()));
        QVERIFY(reply.body.starts_with("{\\rtf1"));
        QVERIFY(reply.body.find("\\u-26798?") != std::string::npos); // 青 (U+9752) as a signed 16-bit value
        QVERIFY(reply.body.find("\\par") != std::string::npos);
        // Adds one for each "{" and subtracts one for each "}"; a final depth of zero means every
        // group that was opened is closed.
        int depth = 0;
        for (const char c : reply.body)
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        QCOMPARE(depth, 0);
    }

    void versionCheckByDefaultOffersNoUpdate()
    {
        const Reply reply = Get(m_port, "/QingLanPC/CheckVer.asp?t=1");
        QVERIFY(reply.body.find("版本号") != std::string::npos);
        // The "-" defaults make a missing line fail: "-" does not equal the version, and it does
        // not equal the empty notes expected below.
        std::string version = "-";
        std::string notes = "-";
        for (const auto& line : SplitText(reply.body, "\r\n")) {
            // Splits on the full-width colon. Lines with fewer than three fields are skipped, so a
            // line is read only if it has at least two colons, and the value is the text between
            // the first two.
            const auto fields = SplitText(line, "：");
            if (fields.size() < 3)
                continue;
            if (line.find("版本号") != std::string::npos)
                version = fields[1];
            else if (line.find("更新说明") != std::string::npos)
                notes = fields[1];
        }
        QCOMPARE(q(version), QStringLiteral(QINGLAN_VERSION));
        // Empty update notes mean no update is offered.
        QCOMPARE(q(notes), QString());
    }

    void welcomeTextIsBareLines()
    {
        const Reply reply = Get(m_port, "/QingLanPC/Welcome.asp?t=1");
        QCOMPARE(reply.status, 200);
        // The welcome text is lines joined by "<br>", with no HTML document around them.
        QVERIFY(reply.body.find("<br>") != std::string::npos);
        QVERIFY(reply.body.find("<body>") == std::string::npos);
    }

    // Pages hold 65 entries. The plan list fills pages 1 and 2 and page 3 is empty. The gift list,
    // asked for with a username and jhclass=1, has entries "name|path" and is empty from page 4.
    void listPages_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("withPaths");
        QTest::newRow("plan list 1") << "/qinglanpc/getjihuaname.asp?jhclass=0&orders=0&page=1&t=1" << 65
                                     << false;
        QTest::newRow("plan list 2") << "/qinglanpc/getjihuaname.asp?jhclass=0&orders=0&page=2&t=1" << 65
                                     << false;
        QTest::newRow("plan list past the end")
            << "/qinglanpc/getjihuaname.asp?jhclass=0&orders=0&page=3&t=1" << 0 << false;
        QTest::newRow("plan ranking 1")
            << "/qinglanpc/getjihuaname.asp?jhclass=0&orders=1&page=1&t=20161201100300" << 65 << false;
        QTest::newRow("plan ranking 2")
            << "/qinglanpc/getjihuaname.asp?jhclass=0&orders=1&page=2&t=20161201100300" << 65 << false;
        QTest::newRow("gift 1") << "/qinglanpc/getjihuaname.asp?username=demo&jhclass=1&page=1&t=1" << 65
                                << true;
        QTest::newRow("gift 3") << "/qinglanpc/getjihuaname.asp?username=demo&jhclass=1&page=3&t=1" << 65
                                << true;
        QTest::newRow("gift past the end")
            << "/qinglanpc/getjihuaname.asp?username=demo&jhclass=1&page=4&t=1" << 0 << true;
    }
    void listPages()
    {
        QFETCH(QString, target);
        QFETCH(int, count);
        QFETCH(bool, withPaths);
        const Reply reply = Get(m_port, s(target));
        QCOMPARE(reply.status, 200);
        // Source 1 lists are used whole: no HTML around them.
        QVERIFY(reply.body.find('<') == std::string::npos);
        // An empty page counts as zero entries, not one empty entry.
        const auto entries = reply.body.empty() ? std::vector<std::string>{} : SplitText(reply.body, ",");
        QCOMPARE(int(entries.size()), count);
        for (const auto& entry : entries) {
            QVERIFY2(!entry.empty(), "empty entry");
            const auto fields = SplitText(entry, "|");
            // Gift entries are "name|path" with the path under "/hyg/"; plan list and ranking
            // entries are the name alone.
            QCOMPARE(fields.size(), std::size_t(withPaths ? 2 : 1));
            if (withPaths)
                QVERIFY(fields[1].starts_with("/hyg/"));
        }
    }

    void playListCoversEveryKind()
    {
        // orders=2 lists play names of five "_" fields, e.g. "三星_后三_杀2码_2期_2": the period field
        // ends in "期" and the last field is digits only.
        const auto plays = Entries("/qinglanpc/getjihuaname.asp?username=demo&jhclass=0&orders=2&t=1");
        std::set<std::pair<std::string, std::string>> seen;
        for (const auto& play : plays) {
            const auto fields = SplitText(play, "_");
            QCOMPARE(fields.size(), std::size_t(5));
            QVERIFY(fields[3].ends_with("期"));
            QVERIFY(!fields[4].empty() && fields[4].find_first_not_of("0123456789") == std::string::npos);
            // Keeps pairs of field 0 and field 2; every kind from KnownPlanKinds must appear among
            // them, and count on a set can only be 0 or 1.
            seen.emplace(fields[0], fields[2]);
        }
        for (const auto& kind : qinglan::KnownPlanKinds())
            QVERIFY2(seen.count({std::string(kind.playClass), std::string(kind.kind)}) == 1,
                     (std::string(kind.playClass) + " " + std::string(kind.kind)).c_str());
    }

    // Each entry of a play ranking is "name[rate...]|path". The number after "[" must never rise
    // from one entry to the next; the start value of 101 lets the first entry pass. Each path must
    // serve a page that names the play.
    void playRankingIsOrderedAndLinksPages()
    {
        const std::string play = "三星_后三_杀2码_2期_2";
        const auto entries = Entries(
            "/qinglanpc/getjihuaname.asp?username=demo&jhclass=0&orders=3&page=1&wf=" + Enc(play) + "&t=1");
        QVERIFY(entries.size() >= 3);
        int previousRate = 101;
        for (const auto& entry : entries) {
            const auto fields = SplitText(entry, "|");
            QCOMPARE(fields.size(), std::size_t(2));
            const auto open = fields[0].find('[');
            QVERIFY(open != std::string::npos);
            const int rate = std::stoi(fields[0].substr(open + 1));
            QVERIFY(rate <= previousRate);
            previousRate = rate;
            // The client requests each path with these query fields added.
            const Reply page = Get(m_port, fields[1] + "?tt=pc&t=1");
            QCOMPARE(page.status, 200);
            QVERIFY(page.body.find("玩法：" + play) != std::string::npos);
        }
    }

    void contentAddressLeadsToPlanPage()
    {
        // Takes entry 3 of the first list page and keeps the text before "[" as the plan name.
        const std::string name =
            SplitText(Entries("/qinglanpc/getjihuaname.asp?jhclass=0&orders=0&page=1&t=1")[3], "[")[0];
        const Reply address = Get(
            m_port, "/QingLanPC/GetContent.asp?username=demo&tt=pc&getclass=0&jhname=" + Enc(name) + "&t=1");
        QCOMPARE(address.status, 200);
        const std::string prefix = "http://127.0.0.1:" + std::to_string(m_port) + "/";
        QVERIFY2(address.body.starts_with(prefix), address.body.c_str());
        const Reply page = Get(m_port, address.body.substr(prefix.size() - 1) + "?tt=pc&t=1");
        QCOMPARE(page.status, 200);

        // The client keeps what follows "欢迎参考：<p>" up to "</body>" and turns the breaks into lines.
        QVERIFY(page.body.find("<body>") != std::string::npos);
        const auto start = page.body.find("欢迎参考：<p>");
        QVERIFY(start != std::string::npos);
        std::string text = page.body.substr(start + std::string("欢迎参考：<p>").size());
        text = text.substr(0, text.find("</body>"));
        // If any markup is left in the text, "<br>" must be among it.
        QVERIFY(text.find("<") == std::string::npos || text.find("<br>") != std::string::npos);
        std::string pane;
        // Converts the way the client does: "<p>" becomes two CRLF, "<br>" becomes one, and every
        // other byte is copied. Any other tag would stay in the text and fail the next check.
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, 3, "<p>") == 0) {
                pane += "\r\n\r\n";
                i += 3;
            } else if (text.compare(i, 4, "<br>") == 0) {
                pane += "\r\n";
                i += 4;
            } else {
                pane += text[i++];
            }
        }
        QVERIFY(pane.find('<') == std::string::npos);
        // Counts UTF-16 characters through QString, not UTF-8 bytes.
        QVERIFY(q(pane).size() > 200);
        QVERIFY(pane.find(name) != std::string::npos);
        const auto waiting = qinglan::ExtractWaitingNumbers(pane);
        QVERIFY(waiting.ok());
        QVERIFY(!waiting.value().empty());
    }

    void unknownPlanHasNoAddress()
    {
        const Reply reply =
            Get(m_port, "/QingLanPC/GetContent.asp?username=demo&tt=pc&getclass=0&jhname=" + Enc("无此计划") +
                            "&t=1");
        // Only the absence of an address is checked; the status is not.
        QVERIFY(reply.body.find("http://") == std::string::npos);
    }

    // Traced: the window runs from 10:10:30 to 10:10:45. 10:10:31 and 10:10:43 fall inside it and
    // get 404, while 10:10:20 and 10:10:47 fall outside and get 200.
    void planPagesAnswer404WhileRecomputing_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("status");
        // Period 025 is drawn at 10:10:00 and published at 10:10:30; recomputing lasts 15 s.
        QTest::newRow("before the draw is out") << "2016-12-01 10:10:20" << 200;
        QTest::newRow("just published") << "2016-12-01 10:10:31" << 404;
        QTest::newRow("still recomputing") << "2016-12-01 10:10:43" << 404;
        QTest::newRow("recomputed") << "2016-12-01 10:10:47" << 200;
    }
    void planPagesAnswer404WhileRecomputing()
    {
        QFETCH(QString, moment);
        QFETCH(int, status);
        m_service->setClockTo(At(moment.toUtf8().constData()));
        // The plan server page and the second server's content for its first listed plan must give
        // the same status, so both follow the same recomputing window.
        QCOMPARE(Get(m_port, "/qinglanpc/jihua/5.html?tt=pc&t=1").status, status);
        const std::string name =
            BodyOf(Get(m_second, "/getjihuaname.asp?jhclass=0&orders=0&page=1&t=1").body);
        QCOMPARE(Get(m_second, "/GetContent.asp?username=demo&tt=pc&QingLanClass=1&jhname=" +
                                   Enc(SplitText(name, ",")[0]) + "&t=1")
                     .status,
                 status);
    }

    void rankChartLines()
    {
        // tongjicount=20 asks for 20 ranks per line; the play fields select one group and kind.
        const std::string target = "/qinglanpc/kline.asp?tongjicount=20&wanfa=" + Enc("二星") +
                                   "&weishu=" + Enc("后二") + "&jihuaclass=" + Enc("杀1码") +
                                   "&qishu=1&shuliang=1&t=1";
        const Reply reply = Get(m_port, target);
        QCOMPARE(reply.status, 200);
        int lines = 0;
        // Each non-empty line is "name:r1,...,r20". Names start with "后二杀1码-", each rank is 1, 2
        // or 3, and there must be exactly three lines.
        for (const auto& line : SplitText(reply.body, "\r\n")) {
            if (line.empty())
                continue;
            ++lines;
            const auto colon = line.find(':');
            QVERIFY(colon != std::string::npos);
            QVERIFY(line.substr(0, colon).starts_with("后二杀1码-"));
            const auto ranks = SplitText(line.substr(colon + 1), ",");
            QCOMPARE(ranks.size(), std::size_t(20));
            for (const auto& rank : ranks)
                QVERIFY(rank == "1" || rank == "2" || rank == "3");
        }
        QCOMPARE(lines, 3);
        // The newest ranks come first: they agree with the play ranking.
        const auto ranking =
            Entries("/qinglanpc/getjihuaname.asp?username=demo&jhclass=0&orders=3&page=1&wf=" +
                    Enc("二星_后二_杀1码_1期_1") + "&t=1");
        // The first chart line must name the top entry of the play ranking, and its newest rank
        // must be 1.
        const auto first = SplitText(reply.body, "\r\n")[0];
        QCOMPARE(q(first.substr(0, first.find(':'))), q(SplitText(ranking[0], "[")[0]));
        QVERIFY(first.substr(first.find(':') + 1).starts_with("1,"));
    }

    void registration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password1");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("phrase");
        // The row where the passwords differ expects none of the three known phrases.
        QTest::newRow("new account") << "新用户"
                                     << "pw1"
                                     << "pw1"
                                     << "恭喜您注册成功";
        QTest::newRow("name taken") << "demo"
                                    << "pw1"
                                    << "pw1"
                                    << "用户名已经存在";
        QTest::newRow("blank in name") << "a b"
                                       << "pw1"
                                       << "pw1"
                                       << "非法字符";
        QTest::newRow("quote in password") << "quoted"
                                           << "p'w"
                                           << "p'w"
                                           << "非法字符";
        QTest::newRow("passwords differ") << "differ"
                                          << "pw1"
                                          << "pw2"
                                          << "";
    }
    void registration()
    {
        QFETCH(QString, name);
        QFETCH(QString, password1);
        QFETCH(QString, password2);
        QFETCH(QString, phrase);
        const Reply reply =
            PostForm(m_port, "/QingLanPC/RegUser_PC.asp",
                     "seltype=reg&username=" + FormValue(s(name)) + "&password1=" + FormValue(s(password1)) +
                         "&password2=" + FormValue(s(password2)) + "&code=1234&regtype=pc");
        QCOMPARE(reply.status, 200);
        // The client looks for these phrases in this order; exactly the expected one must match.
        for (const char* known : {"非法字符", "用户名已经存在", "恭喜您注册成功"})
            QCOMPARE(reply.body.find(known) != std::string::npos, phrase == QString::fromUtf8(known));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("unknown account") << "没有此人"
                                         << "x"
                                         << "用户名不存在";
        QTest::newRow("wrong old password") << "改密用户"
                                            << "wrong"
                                            << "旧密码不正确";
        QTest::newRow("changed") << "改密用户"
                                 << "old-pw"
                                 << "密码修改成功";
    }
    void passwordChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(QString, phrase);
        // The account is registered again in every row, and the reply is not checked. The
        // "changed" row comes last in the data, so the earlier rows still find "old-pw".
        PostForm(m_port, "/QingLanPC/RegUser_PC.asp",
                 "seltype=reg&username=" + FormValue("改密用户") +
                     "&password1=old-pw&password2=old-pw&code=1234&regtype=pc");
        const Reply reply = PostForm(m_port, "/QingLanPC/EditPassword.asp",
                                     "seltype=reg&username=" + FormValue(s(name)) +
                                         "&password=" + FormValue(s(oldPassword)) + "&password1=new-pw");
        for (const char* known : {"用户名不存在", "旧密码不正确", "密码修改成功"})
            QCOMPARE(reply.body.find(known) != std::string::npos, phrase == QString::fromUtf8(known));
        // After a change, only the new password is tried and it must log in.
        if (phrase == QStringLiteral("密码修改成功")) {
            const Reply login = PostForm(m_port, "/qinglanpc/login.asp?t=1",
                                         "username=" + FormValue("改密用户") + "&password=new-pw");
            QVERIFY(login.body.find("OK|") != std::string::npos);
        }
    }

    void pathsIgnoreCase()
    {
        // Path matching ignores case, but an unknown path still gets 404.
        QCOMPARE(Get(m_port, "/QINGLANPC/welcome.ASP?t=1").status, 200);
        QCOMPARE(Get(m_port, "/qinglanpc/nothing.asp").status, 404);
    }

    // Six clients that send a request a byte at a time each hold a worker; the desktop program's
    // request is still answered.
    void answersBesideSlowClients()
    {
        // The client's timeouts limit the wait, so a server with no worker left makes the test
        // fail instead of hanging.
        SlowClients slow(m_port, 6);
        QCOMPARE(slow.connected(), 6);
        // httplib::Client is used directly here so that its timeouts can be set.
        httplib::Client client("127.0.0.1", m_port);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(10, 0);
        client.set_write_timeout(5, 0);
        const auto result = client.Get("/getjianghao.asp?t=1");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QVERIFY(result->body.find('|') != std::string::npos);
    }

    void secondServerListsSitInBody_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("count");
        // The second server gives the same 65-entry pages as the plan server, but inside an HTML
        // body; this play ranking has three plans.
        QTest::newRow("plan list") << "/getjihuaname.asp?jhclass=0&orders=0&page=1&t=1" << 65;
        QTest::newRow("plan ranking") << "/getjihuaname.asp?jhclass=0&orders=1&page=2&t=20161201100300" << 65;
        QTest::newRow("play ranking") << "/getjihuaname.asp?username=demo&jhclass=0&orders=3&page=1&wf=" +
                                             q(Enc("四星_后四_杀合尾_1期_1")) + "&t=1"
                                      << 3;
    }
    void secondServerListsSitInBody()
    {
        QFETCH(QString, target);
        QFETCH(int, count);
        const Reply reply = Get(m_second, s(target));
        QVERIFY(reply.body.find("</body>") != std::string::npos);
        QCOMPARE(int(SplitText(BodyOf(reply.body), ",").size()), count);
    }

    void secondServerPlayRankingContent()
    {
        const std::string play = "四星_后四_杀合尾_1期_1";
        const auto body =
            BodyOf(Get(m_second,
                       "/getjihuaname.asp?username=demo&jhclass=0&orders=3&page=1&wf=" + Enc(play) + "&t=1")
                       .body);
        // Takes ranking entry 1 and keeps the plan name before "[".
        const std::string name = SplitText(SplitText(body, ",")[1], "[")[0];
        // With QingLanClass=3 the plan is looked up by name within the play given in wf.
        const Reply reply = Get(m_second, "/getcontent.asp?username=demo&QingLanClass=3&jhname=" + Enc(name) +
                                              "&wf=" + Enc(play) + "&tt=pc&t=1");
        QCOMPARE(reply.status, 200);
        const std::string text = BodyOf(reply.body);
        // Only "<br>" is turned into line breaks for a play ranking.
        QVERIFY(text.find("<p>") == std::string::npos);
        QVERIFY(text.find("计划名称：" + name) != std::string::npos);
        // Only "<br>" is replaced before the waiting numbers are extracted, which must succeed.
        QVERIFY(qinglan::ExtractWaitingNumbers(qinglan::ReplaceAll(text, "<br>", "\r\n")).ok());
        // The same name under another play is not that plan.
        const Reply other = Get(m_second, "/getcontent.asp?username=demo&QingLanClass=3&jhname=" + Enc(name) +
                                              "&wf=" + Enc("四星_前四_杀合尾_1期_1") + "&tt=pc&t=1");
        // The same plan name under the "前四" group of the play finds no plan content.
        QVERIFY(BodyOf(other.body).find("计划名称：") == std::string::npos);
    }

    void customListGroupsCategories()
    {
        // Lines are separated by "<br>". Data lines have five "|" fields: category, a name
        // starting with the category and "-", two counts and a decimal value. Lines without "|"
        // are skipped.
        const std::string body =
            BodyOf(Get(m_second, "/getcustom.asp?wf=" + Enc("三星") + "&ws=" + Enc("后三") + "&t=1").body);
        std::vector<std::string> categories;
        for (const auto& line : SplitText(body, "<br>")) {
            if (line.find('|') == std::string::npos)
                continue;
            const auto fields = SplitText(line, "|");
            QCOMPARE(fields.size(), std::size_t(5));
            QVERIFY(fields[0].starts_with("后三"));
            QVERIFY(fields[1].starts_with(fields[0] + "-"));
            // The two counts of every line add up to 30.
            QCOMPARE(std::stoi(fields[2]) + std::stoi(fields[3]), 30);
            bool ok = false;
            q(fields[4]).toDouble(&ok);
            QVERIFY(ok);
            // A category is recorded only when it differs from the previous line's. A category
            // that appears again after another one would be recorded twice, which the set size
            // below catches.
            if (categories.empty() || categories.back() != fields[0])
                categories.push_back(fields[0]);
        }
        // A category's lines follow each other: every category opens once.
        QCOMPARE(std::set<std::string>(categories.begin(), categories.end()).size(), categories.size());
        // Exactly 21 categories for 三星 and 后三.
        QCOMPARE(categories.size(), std::size_t(21));
    }

    void customContentByNameAndRank()
    {
        const std::string list =
            BodyOf(Get(m_second, "/getcustom.asp?wf=" + Enc("二星") + "&ws=" + Enc("前二") + "&t=1").body);
        const auto lines = SplitText(list, "<br>");
        const auto first = SplitText(lines[0], "|");  // rank 1 of its category
        const auto second = SplitText(lines[1], "|"); // rank 2 of the same category
        // Two requests of the form "play|group|selector|category|||". The first selects by plan
        // name (second[1]) and the second by rank "1" in first[0]'s category. The reply lines must
        // come back in that order: second's name, then first's.
        const std::string message =
            "二星|前二|" + second[1] + "|" + second[0] + "|||二星|前二|1|" + first[0] + "|||";
        const Reply reply = Get(m_second, "/getcustomcontent.asp?msg=" + Enc(message) + "&t=1");
        std::string text = BodyOf(reply.body);
        QVERIFY(text.size() > 2);
        text = text.substr(2); // the client drops the first two characters
        std::vector<std::string> plans;
        for (const auto& line : SplitText(text, "\r\n")) {
            if (line.empty())
                continue;
            // A line looks like "name（kind）...[numbers]": the kind must belong to 二星_前二_ and its
            // numbers must convert to bets.
            const auto kindOpen = line.find("（");
            const auto kindClose = line.find("）", kindOpen);
            const auto open = line.find('[');
            const auto close = line.find(']', open);
            QVERIFY(kindOpen != std::string::npos && kindClose != std::string::npos);
            QVERIFY(open != std::string::npos && close != std::string::npos);
            // "（" is three bytes in UTF-8, so +3 moves past it to the kind.
            const std::string kind = line.substr(kindOpen + 3, kindClose - kindOpen - 3);
            QVERIFY(kind.starts_with("二星_前二_"));
            QVERIFY(
                !qinglan::ConvertPlanToBets(kind, line.substr(open + 1, close - open - 1)).value().empty());
            plans.push_back(line.substr(0, kindOpen));
        }
        // One plan for each requested group, in request order.
        QCOMPARE(plans.size(), std::size_t(2));
        QCOMPARE(q(plans[0]), q(second[1]));
        QCOMPARE(q(plans[1]), q(first[1]));
    }

    // Stopped once, after the last test function.
    void cleanupTestCase() { m_service->stop(); }
};

QTEST_GUILESS_MAIN(TestPlanHttpServer)
#include "TestPlanHttpServer.moc"
