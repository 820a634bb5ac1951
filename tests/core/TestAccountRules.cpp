/*
 * Qt Test cases for the account rules, each checked against the exact text the user sees. The
 * cases cover parsing the version reply and the update decision taken from it, login, registration
 * and password-change input checks, the classification of server replies into messages, stripping
 * a reply down to its body, and form-encoding a request body. Each data-driven slot pairs a _data
 * table with a slot that fetches the columns and compares one call's result to the expected
 * message. An empty expected message stands for no problem found or no message given.
 * QTEST_APPLESS_MAIN runs the slots without creating an application object.
 */
#include "TestSupport.h"
#include "text/PercentEncode.h"
#include "plans/Accounts.h"
#include "plans/Login.h"
#include "plans/PlanReplies.h"

using namespace qinglan;

// Holds only private slots, which QtTest runs in declaration order, each _data slot feeding the
// slot of the same name.
class TestAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void versionReply()
    {
        // Labelled lines end in a full-width colon, which the parsed fields lose. Of the three
        // comma-separated lines, only those whose third field is YES give a download, namely their
        // second field: "qinglan.zip" from the first and "b" from the last, while the line ending
        // in NO is left out.
        const auto reply = ParseVersionReply("最新版本号：1.2.0：\r\n"
                                             "欢迎词：欢迎使用青岚：\r\n"
                                             "更新地址：http://127.0.0.1:8601/update/：\r\n"
                                             "更新说明：修正了若干问题\r\n"
                                             "main,http://127.0.0.1:8601/update/qinglan.zip,YES\r\n"
                                             "http://127.0.0.1:8601/skip.zip,second,NO\r\n"
                                             "a,b,YES,http://elsewhere\r\n");
        QVERIFY(reply.answered);
        QCOMPARE(q(reply.serverVersion), QString("1.2.0"));
        QCOMPARE(q(reply.welcome), QString("欢迎使用青岚"));
        QCOMPARE(q(reply.updateNotes), QString("修正了若干问题"));
        QCOMPARE(reply.downloads, (std::vector<std::string>{"http://127.0.0.1:8601/update/qinglan.zip", "b"}));
    }

    void versionDecision_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("handedOver");
        QTest::addColumn<int>("decision");
        // The enum values are cast to int so that they fit a QTest data column and compare with
        // QCOMPARE.
        const int already = static_cast<int>(VersionDecision::AlreadyHandedOver);
        const int update = static_cast<int>(VersionDecision::Update);
        const int ready = static_cast<int>(VersionDecision::Ready);
        const int welcome = static_cast<int>(VersionDecision::ReadyWithWelcome);
        QTest::newRow("newer with notes") << "版本号：1.2.0：\r\n更新说明：新功能" << "" << update;
        QTest::newRow("same version with notes") << "版本号：1.1.0：\r\n更新说明：新功能\r\n欢迎词：你好" << "" << ready;
        // A newer version alone is not enough: without 更新说明 the decision stays Ready, even for
        // 9.9.9 against 1.1.0.
        QTest::newRow("newer without notes never updates") << "版本号：9.9.9：" << "" << ready;
        QTest::newRow("welcome only") << "版本号：1.1.0：\r\n欢迎词：你好：" << "" << welcome;
        // Without the 版本号 field the reply counts as unanswered, so its welcome and notes are
        // ignored and the decision is plain Ready.
        QTest::newRow("no 版本号 is no answer") << "欢迎词：你好：\r\n更新说明：x" << "" << ready;
        QTest::newRow("nothing") << "" << "" << ready;
        // A server version equal to the one already handed over gives AlreadyHandedOver; one newer
        // than it, as in the next row, asks for the update again.
        QTest::newRow("handed over once already") << "版本号：1.2.0：\r\n更新说明：新功能" << "1.2.0" << already;
        QTest::newRow("a newer one than handed over") << "版本号：1.3.0：\r\n更新说明：新功能" << "1.2.0" << update;
    }
    void versionDecision()
    {
        QFETCH(QString, reply);
        QFETCH(QString, handedOver);
        QFETCH(int, decision);
        // Every row decides against the running version "1.1.0".
        QCOMPARE(static_cast<int>(DecideVersion(ParseVersionReply(s(reply)), "1.1.0", s(handedOver))), decision);
    }

    void versionReplyWithoutVersionFieldIsNoAnswer()
    {
        // The download line is well formed, but without the version field nothing at all is taken
        // from the reply.
        const auto reply = ParseVersionReply("更新说明：x\r\nmain,http://a/b.zip,YES");
        QVERIFY(!reply.answered);
        QVERIFY(reply.downloads.empty());
    }

    void loginInput_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << "demo" << "qinglan" << "";
        QTest::newRow("no account") << "" << "x" << "请填写帐号和密码。";
        QTest::newRow("no password") << "demo" << "" << "请填写帐号和密码。";
        // An apostrophe in either field gives the general failure text, not the empty-field one,
        // so the two checks are told apart by message.
        QTest::newRow("apostrophe in account") << "de'mo" << "x" << "登录失败。";
        QTest::newRow("apostrophe in password") << "demo" << "x'" << "登录失败。";
    }
    void loginInput()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // value_or("") turns "no problem" into the empty message that the "fine" row expects.
        QCOMPARE(q(CheckLoginInput(s(account), s(password)).value_or("")), message);
    }

    void loginReplies()
    {
        // Acceptance is read from the reply's leading "OK" part; an "ERR|…" reply is refused.
        QVERIFY(IsLoginAccepted("OK|demo|2026-12-31"));
        QVERIFY(!IsLoginAccepted("ERR|密码错误"));
        // The server's own text is appended after a blank line (two CRLFs) to the fixed failure
        // sentence.
        QCOMPARE(q(LoginFailureText("密码错误")), QString("登录失败，请检查网络是否畅通。\r\n\r\n密码错误"));
        // The attempt number is shown out of a total of five.
        QCOMPARE(q(ConnectingStatusText(3)), QString("正在连接服务器,请稍候(3/5)..."));
    }

    void registration_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << "新用户" << "abc" << "abc" << "";
        // A blank and an apostrophe are both outside Chinese, English letters and digits, so both
        // give the same message.
        QTest::newRow("blank in name") << "new user" << "abc" << "abc" << "用户名只能用中英文或数字。";
        QTest::newRow("apostrophe in name") << "o'neil" << "abc" << "abc" << "用户名只能用中英文或数字。";
        QTest::newRow("passwords differ") << "newuser" << "abc" << "abd" << "两次输入的密码不一致,请重新填写。";
    }
    void registration()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        const auto problem = CheckRegistration(s(account), s(password), s(repeated));
        // The problem is optional and carries its text in a message member; an absent one compares
        // as an empty QString.
        QCOMPARE(problem ? q(problem->message) : QString(), message);
    }

    void registrationReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("illegal") << "含有非法字符" << "用户名或密码包含非法字符，注册失败。";
        // When a reply holds both the "already exists" and the success phrase, the taken-name
        // outcome wins.
        QTest::newRow("taken wins over success") << "用户名已经存在 恭喜您注册成功" << "用户名已存在，请重新填写。";
        QTest::newRow("success") << "恭喜您注册成功！" << "恭喜您，注册成功。";
        // A reply matching none of the phrases maps to an empty message.
        QTest::newRow("anything else") << "服务器忙" << "";
    }
    void registrationReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QCOMPARE(q(RegistrationMessage(ClassifyRegistrationReply(s(reply)))), message);
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << "a" << "b" << "b" << "";
        QTest::newRow("empty old") << "" << "b" << "b" << "请填写完整的密码。";
        QTest::newRow("empty repeat") << "a" << "b" << "" << "请填写完整的密码。";
        QTest::newRow("differ") << "a" << "b" << "c" << "两次输入的新密码不一致。";
        QTest::newRow("apostrophe") << "a'" << "b" << "b" << "密码中存在非法字符。";
    }
    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        const auto problem = CheckPasswordChange(s(oldPassword), s(newPassword), s(repeated));
        QCOMPARE(problem ? q(problem->message) : QString(), message);
    }

    void passwordChangeReplies()
    {
        QCOMPARE(q(PasswordChangeMessage(ClassifyPasswordChangeReply("用户名不存在"))), QString("用户名不存在。"));
        QCOMPARE(q(PasswordChangeMessage(ClassifyPasswordChangeReply("旧密码不正确"))), QString("旧密码不正确。"));
        QCOMPARE(q(PasswordChangeMessage(ClassifyPasswordChangeReply("密码修改成功！"))), QString("密码修改成功"));
        // Any unmatched reply classifies as Unrecognised rather than as a failure.
        QCOMPARE(ClassifyPasswordChangeReply("?"), PasswordChangeOutcome::Unrecognised);
    }

    void replyPayloads()
    {
        // The payload is what lies between <body> and </body>; without a body tag the whole text
        // is kept, and an unclosed body runs to the end.
        QCOMPARE(q(BodyPayload("<html><body>a<br>b</body></html>")), QString("a<br>b"));
        QCOMPARE(q(BodyPayload("no body here")), QString("no body here"));
        QCOMPARE(q(BodyPayload("<body>open ended")), QString("open ended"));
        // <br> becomes one CRLF and <p> two, so "a<br>b<p>c" gives a, b, a blank line, then c.
        QCOMPARE(q(BreaksToLines("a<br>b<p>c")), QString("a\r\nb\r\n\r\nc"));
    }

    void formBodies()
    {
        // Values are sent as percent-encoded UTF-8 bytes, with a space as "+" and &, = and %
        // escaped so they cannot split a pair. Pairs keep their given order, joined with &.
        QCOMPARE(q(FormUrlEncode({{"username", "张三"}, {"password", "a&b=c d%"}})),
                 QString("username=%E5%BC%A0%E4%B8%89&password=a%26b%3Dc+d%25"));
    }
};

QTEST_APPLESS_MAIN(TestAccountRules)
#include "TestAccountRules.moc"
