/*
 * Reads the mock results site the way the desktop client does. The trend page is parsed into a
 * tree with gumbo and its cpdata table is read row by row, while award pages are scanned as text
 * for data-period markers. One service serves the whole class, and each test first moves its
 * clock, then checks every period and number against the service's own draws(). The helpers walk
 * gumbo's tree recursively and descend only through element nodes.
 */
#include "DrawSource.h"
#include "ServiceFixture.h"
#include "TestSupport.h"
#include "draws/PeriodCode.h"
#include "model/DrawNumber.h"

#include <QtTest>
#include <gumbo.h>

using namespace fixture;

namespace {

// Searches depth-first in document order and returns the first element whose id equals the given
// one. Text and other non-element nodes end their branch.
GumboNode* FindById(GumboNode* node, const char* id)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    if (const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, "id");
        attribute != nullptr && std::string(attribute->value) == id)
        return node;
    for (unsigned i = 0; i < node->v.element.children.length; ++i) {
        if (auto* found = FindById(static_cast<GumboNode*>(node->v.element.children.data[i]), id))
            return found;
    }
    return nullptr;
}

// Appends node itself when it has the tag, then its descendants in document order, so nested
// matches are collected too.
void Collect(GumboNode* node, GumboTag tag, std::vector<GumboNode*>& out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    if (node->v.element.tag == tag)
        out.push_back(node);
    for (unsigned i = 0; i < node->v.element.children.length; ++i)
        Collect(static_cast<GumboNode*>(node->v.element.children.data[i]), tag, out);
}

// Concatenates every text and whitespace node below node. Comments and other node kinds add
// nothing.
std::string InnerText(GumboNode* node)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
        return node->v.text.text;
    std::string text;
    if (node->type == GUMBO_NODE_ELEMENT) {
        for (unsigned i = 0; i < node->v.element.children.length; ++i)
            text += InnerText(static_cast<GumboNode*>(node->v.element.children.data[i]));
    }
    return text;
}

std::string Trimmed(const std::string& text)
{
    // Trims only space, tab, CR and LF; for example, "\t 80317 \n" gives "80317". Text made only
    // of these becomes empty.
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// The results site as the desktop program reads it: the trend page through an HTML parser, the
// award pages through plain text markers.
class TestResultsSite : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlanService> m_service;
    int m_port = 0;

    // How the history download reads one day: rows until the first missing period marker.
    std::vector<std::pair<std::string, std::string>> ReadAwardPage(const std::string& page, qinglan::Date day)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        // The loop stops at the first absent marker, so a gap hides every later draw of the day.
        for (int serial = 1; serial <= qinglan::kDrawsPerDay; ++serial) {
            const std::string period = qinglan::MakePeriodCode(day, serial);
            const auto marker = page.find("data-period=\"" + period + "\">");
            if (marker == std::string::npos)
                break;
            // The number must sit in the 11 characters before the marker. Once spaces are removed,
            // the first five of them are taken as the number.
            std::string rest = page.substr(marker - 11);
            std::erase(rest, ' ');
            rows.emplace_back(period, rest.substr(0, 5));
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        // Each test sets the clock itself, so the order of tests doesn't matter.
        m_service = Start(EphemeralConfig());
        m_port = m_service->addresses().resultsSite.port;
    }

    void trendPageListsLatestHundredAscending()
    {
        m_service->setClockTo(At("2016-12-01 10:03:00"));
        // periodNumber=100 asks for the latest hundred draws.
        const Reply reply = Get(m_port, "/cqssc/zuxuan-3xing.html?periodNumber=100");
        QCOMPARE(reply.status, 200);
        GumboOutput* output = gumbo_parse(reply.body.c_str());
        GumboNode* table = FindById(output->root, "cpdata");
        QVERIFY(table != nullptr);
        std::vector<GumboNode*> rows;
        // Collects every tr below the table, nested ones included.
        Collect(table, GUMBO_TAG_TR, rows);
        std::vector<std::pair<std::string, std::string>> read;
        for (GumboNode* row : rows) {
            std::vector<GumboNode*> cells;
            Collect(row, GUMBO_TAG_TD, cells);
            // Reading stops at the first row with fewer than three td cells. Cell 0 holds the
            // period and cell 2 the number.
            if (cells.size() < 3)
                break;
            read.emplace_back(Trimmed(InnerText(cells[0])), Trimmed(InnerText(cells[2])));
        }
        // Freed only after the cell texts are copied into strings, since every node belongs to
        // output.
        gumbo_destroy_output(&kGumboDefaultOptions, output);

        QCOMPARE(read.size(), std::size_t(100));
        // The client's clock follows the last row: it must be the newest published draw.
        QCOMPARE(q(read.back().first), QStringLiteral("161201024"));
        // Only 24 draws of the current day are out, so the other 76 rows are the last of the day
        // before: 120 − 76 + 1 = 45, giving serial 045 first.
        QCOMPARE(q(read.front().first), QStringLiteral("161130045"));
        for (std::size_t i = 0; i < read.size(); ++i) {
            QVERIFY(qinglan::IsPeriodCode(read[i].first));
            QCOMPARE(q(read[i].second), q(m_service->draws().drawOf(read[i].first)->number));
            // Period codes have a fixed width, so string order is draw order.
            if (i > 0)
                QVERIFY(read[i - 1].first < read[i].first);
        }
    }

    void awardPages_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("results");
        QTest::addColumn<int>("rows");
        QTest::newRow("today so far") << "2016-12-01 10:03:00"
                                      << "2016-12-01" << 200 << true << 24;
        QTest::newRow("yesterday whole") << "2016-12-01 10:03:00"
                                         << "2016-11-30" << 200 << true << 120;
        // The day's 120th draw falls at midnight and is published only later: 10 s past midnight
        // the page has 119 rows, and 40 s past it has 120.
        QTest::newRow("midnight draw not yet out") << "2016-12-02 00:00:10"
                                                   << "2016-12-01" << 200 << true << 119;
        QTest::newRow("midnight draw out") << "2016-12-02 00:00:40"
                                           << "2016-12-01" << 200 << true << 120;
        // A day with no draw yet still answers 200 but carries no results block.
        QTest::newRow("today before the first draw") << "2016-12-02 00:03:00"
                                                     << "2016-12-02" << 200 << false << 0;
        // A day after the current one is not served.
        QTest::newRow("tomorrow") << "2016-12-01 10:03:00"
                                  << "2016-12-02" << 404 << false << 0;
    }
    void awardPages()
    {
        QFETCH(QString, moment);
        QFETCH(QString, day);
        QFETCH(int, status);
        QFETCH(bool, results);
        QFETCH(int, rows);
        m_service->setClockTo(At(moment.toUtf8().constData()));
        const auto date = *qinglan::ParseDate(s(day));
        // The page name is the day with its hyphens removed.
        const Reply reply = Get(m_port, "/award/cqssc/" + s(QString(day).remove('-')) + ".html");
        QCOMPARE(reply.status, status);
        // The results block must be present exactly when results is true.
        QCOMPARE(reply.body.find("<div class=\"lottery-results\">") != std::string::npos, results);
        const auto read = ReadAwardPage(reply.body, date);
        QCOMPARE(int(read.size()), rows);
        for (const auto& [period, number] : read)
            QCOMPARE(q(number), q(m_service->draws().drawOf(period)->number));
    }

    void cleanupTestCase() { m_service->stop(); }
};

QTEST_GUILESS_MAIN(TestResultsSite)
#include "TestResultsSite.moc"
