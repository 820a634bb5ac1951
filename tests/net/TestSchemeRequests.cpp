#include "PlanServiceClient.h"

#include <QTest>
#include <QUrlQuery>

using namespace qinglan::net;

class TestSchemeRequests : public QObject
{
    Q_OBJECT

private slots:
    void queryValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("play") << "三星" << "%E4%B8%89%E6%98%9F";
        QTest::newRow("message with bars") << "三星|后三|2|x|||" << "%E4%B8%89%E6%98%9F%7C%E5%90%8E%E4%B8%89%7C2%7Cx%7C%7C%7C";
        // A plan name with these characters would otherwise end the value or the query.
        QTest::newRow("delimiters") << "a&b#c+d%e=f g" << "a%26b%23c%2Bd%25e%3Df%20g";
    }

    void queryValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(PlanServiceClient::QueryValue(text), encoded);
    }

    // What the server reads back from the address is what was sent.
    void valueSurvivesTheAddress()
    {
        const QString message = QStringLiteral("三星|后三|稳&赢 #1+|后三直选|||");
        const QUrl url = PlanServiceClient::At(QUrl("http://127.0.0.1:8602"),
                                               "/getcustomcontent.asp?msg=" + PlanServiceClient::QueryValue(message) + "&t=1");
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("msg", QUrl::FullyDecoded), message);
        QCOMPARE(query.queryItemValue("t"), QString("1"));
    }
};

QTEST_APPLESS_MAIN(TestSchemeRequests)
#include "TestSchemeRequests.moc"
