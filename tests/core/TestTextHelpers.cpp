/*
 * Unit tests for the text helpers: StringBulider growth and search, tidying and counting bet
 * lists, eliding text by characters for display, percent-encoding of UTF-8, and bounded file reads
 * that refuse anything but a regular file. Most tests are data-driven: a _data slot adds columns
 * and named rows, and the matching slot fetches them and compares with QCOMPARE. The test on
 * non-regular files runs both readers on a thread of their own with a time limit. If they are
 * still waiting, it releases them itself, so a blocking read is reported as a failure instead of
 * hanging the test run.
 */
#include "EndlessInput.h"
#include "TestSupport.h"
#include "model/BetText.h"
#include "text/BoundedFile.h"
#include "text/PercentEncode.h"
#include "text/StringBulider.h"
#include "text/TextUtil.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <utility>

using namespace qinglan;

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    // A new builder owns no buffer (capacity 0). Clear empties the text but keeps the capacity, so
    // later appends reuse the buffer.
    void builderStartsEmptyAndClearKeepsRoom()
    {
        StringBulider builder;
        QCOMPARE(builder.Capacity(), 0);
        QCOMPARE(q(builder.ToString()), QString());
        builder.Append("12");
        QCOMPARE(q(builder.ToString()), QString("12"));
        QCOMPARE(builder.Length(), 2);
        const auto room = builder.Capacity();
        builder.Clear();
        QCOMPARE(q(builder.ToString()), QString());
        QCOMPARE(builder.Length(), 0);
        QCOMPARE(builder.Capacity(), room);
        builder.Append("34");
        QCOMPARE(q(builder.ToString()), QString("34"));
    }

    // Growth sets capacity to the needed length plus 128 rather than doubling. With 100-byte
    // pieces it reallocates on every second append, and a single empty append into no buffer
    // already reserves 128.
    void builderGrowsWithHeadroomNotDoubling()
    {
        StringBulider builder;
        builder.Append("");
        QCOMPARE(builder.Capacity(), 128); // an empty append into no buffer still reserves

        StringBulider list;
        std::string expected;
        QList<int> capacities;
        for (int i = 0; i < 10; ++i) {
            const std::string piece(100, static_cast<char>('0' + i));
            list.Append(piece);
            expected += piece;
            capacities << list.Capacity();
        }
        // 100 -> 228; 200 < 228 keeps it; 300 -> 428; 400 -> 428 kept; 500 -> 628 …
        QCOMPARE(capacities, (QList<int>{228, 228, 428, 428, 628, 628, 828, 828, 1028, 1028}));
        QCOMPARE(list.Length(), 1000);
        QCOMPARE(list.ToString(), expected);
    }

    // The builder grows when the needed length reaches the capacity, not only when it passes it: 4
    // bytes into capacity 4 gives 4 + 128 = 132.
    void builderGrowsWhenExactlyFull()
    {
        StringBulider builder;
        builder.SetCapacity(4);
        builder.Append("1234"); // needed == capacity grows too
        QCOMPARE(builder.Capacity(), 4 + 128);
        QCOMPARE(q(builder.ToString()), QString("1234"));
    }

    // SetCapacity below the current capacity, including a negative value, is ignored. Growing
    // keeps the text already appended.
    void builderReservationNeverShrinks()
    {
        StringBulider builder;
        builder.SetCapacity(1000);
        builder.Append("abc");
        builder.SetCapacity(10);
        builder.SetCapacity(-5);
        QCOMPARE(builder.Capacity(), 1000);
        builder.SetCapacity(2000); // grows and keeps the text
        QCOMPARE(q(builder.ToString()), QString("abc"));
    }

    // Positions are 1-based: in "ab12AB12" the first "12" starts at byte 2 counted from 0, and
    // IndexOf reports 3, while LastIndexOf reports 7. By default the match is case-sensitive, so
    // "AB" is found at 5. The second argument true ignores case and finds "ab" at 1. A missing
    // text gives -1.
    void builderSearch()
    {
        StringBulider builder;
        builder.Append("ab12AB12");
        QCOMPARE(builder.IndexOf("12"), 3);
        QCOMPARE(builder.LastIndexOf("12"), 7);
        QCOMPARE(builder.IndexOf("AB"), 5);
        QCOMPARE(builder.IndexOf("AB", true), 1);
        QCOMPARE(builder.IndexOf("xyz"), -1);
        QCOMPARE(builder.LastIndexOf("xyz"), -1);
    }

    // Commas turn into blanks and runs of blanks shrink to one, so an empty entry between commas
    // vanishes. A run at either end shrinks to a single blank instead of being trimmed. Line
    // breaks and the full-width comma are left as they are.
    void normaliseBetText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("commas and an empty entry") << "12,34,,56" << "12 34 56";
        QTest::newRow("runs of blanks") << "12   34" << "12 34";
        QTest::newRow("ends kept for the caller") << "  12 34 " << " 12 34 ";
        QTest::newRow("line breaks untouched") << "12\n34" << "12\n34";
        QTest::newRow("full-width comma untouched") << "12，34" << "12，34";
        QTest::newRow("empty") << "" << "";
    }
    void normaliseBetText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(q(NormaliseBetText(s(input))), expected);
    }

    // The label counts entries. Inside one line a doubled blank makes an empty entry ("03  17"
    // counts 3), but blanks next to a line break, empty lines, and leading or trailing breaks add
    // none.
    void countBets_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "共 0 注";
        QTest::newRow("blanks only") << "   " << "共 0 注";
        QTest::newRow("one") << "12" << "共 1 注";
        QTest::newRow("three, trimmed") << " 03 17 58 " << "共 3 注";
        QTest::newRow("double blank counts an empty entry") << "03  17" << "共 3 注";
        QTest::newRow("one a line, leading line break") << "\n34\n56" << "共 2 注";
        QTest::newRow("Windows line ends, trailing") << "34\r\n56\r\n" << "共 2 注";
        QTest::newRow("blanks around a line break are one separator") << "34 \n 56" << "共 2 注";
        QTest::newRow("an empty line is no entry") << "34\n\n56" << "共 2 注";
        QTest::newRow("line breaks only") << "\n\r\n" << "共 0 注";
    }
    void countBets()
    {
        QFETCH(QString, list);
        QFETCH(QString, label);
        QCOMPARE(q(CountBets(s(list))), label);
    }

    // maxChars counts characters, not bytes. Text longer than that keeps maxChars characters and
    // gains "…", a limit of 0 leaves only "…", and each four-byte character counts once.
    void elideForDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shorter") << "12345" << 6 << "12345";
        QTest::newRow("exactly as long") << "123456" << 6 << "123456";
        QTest::newRow("one too many") << "1234567" << 6 << "123456…";
        QTest::newRow("empty") << "" << 3 << "";
        QTest::newRow("nothing kept") << "12" << 0 << "…";
        QTest::newRow("Chinese counted as characters") << "等待中开奖" << 3 << "等待中…";
        QTest::newRow("four-byte characters") << "𝟘𝟙𝟚𝟛" << 2 << "𝟘𝟙…";
        QTest::newRow("mixed") << "第1期【01234】" << 6 << "第1期【01…";
    }

    void elideForDisplay()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(q(ElideForDisplay(s(text), std::size_t(maxChars))), shown);
    }

    // Each line is elided on its own to lineChars. Lines past maxLines are replaced by one "…"
    // line. A final break with nothing after it opens no extra line, and a CR LF pair passes
    // through at lineChars 3.
    void elideLinesForDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineChars");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "ab\ncd" << 2 << 2 << "ab\ncd";
        QTest::newRow("each line cut on its own") << "abc\nd\nefg" << 2 << 3 << "ab…\nd\nef…";
        QTest::newRow("lines past the bound") << "a\nb\nc" << 5 << 2 << "a\nb\n…";
        QTest::newRow("nothing after the last break") << "a\nb\n" << 5 << 2 << "a\nb\n";
        QTest::newRow("CR LF kept") << "ab\r\ncd" << 3 << 2 << "ab\r\ncd";
    }
    void elideLinesForDisplay()
    {
        QFETCH(QString, text);
        QFETCH(int, lineChars);
        QFETCH(int, maxLines);
        QFETCH(QString, shown);
        QCOMPARE(q(ElideLinesForDisplay(s(text), std::size_t(lineChars), std::size_t(maxLines))), shown);
    }

    void elideForDisplayCutsAMalformedTextAtTheBytesItReads()
    {
        // A stray continuation byte is one character; the cut never splits the valid ones.
        const std::string text = "\x80\xe7\xad\x89\xe5\xbe\x85"; // 0x80, then "等待"
        // The stray 0x80 counts as the first character and the three-byte 等 as the second, so with
        // a limit of 2 four bytes are kept before "…".
        QCOMPARE(ElideForDisplay(text, 2), std::string("\x80\xe7\xad\x89…"));
    }

    // Typed and pasted lists: line breaks separate entries as blanks do, in every maker.
    void lineBreaksSeparateEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");  // LinesToBlanks
        QTest::addColumn<QStringList>("items"); // BetItems
        QTest::addColumn<QString>("tidied");  // TidyTypedBets
        // LinesToBlanks only turns line breaks into blanks. BetItems also drops empty entries and
        // surrounding blanks, and TidyTypedBets in addition splits entries at commas and joins
        // them with single blanks.
        QTest::newRow("one a line") << "12\n34\n56" << "12 34 56" << QStringList{"12", "34", "56"} << "12 34 56";
        QTest::newRow("leading and trailing line breaks")
            << "\n12\n34\n" << "12 34" << QStringList{"12", "34"} << "12 34";
        QTest::newRow("Windows line ends and an empty line")
            << "12\r\n\r\n34" << "12 34" << QStringList{"12", "34"} << "12 34";
        // LinesToBlanks merges the blanks around a break into one but keeps the outer blanks; the
        // other two helpers drop them.
        QTest::newRow("blanks around line breaks") << " 12 \n 34 " << " 12 34 " << QStringList{"12", "34"} << "12 34";
        QTest::newRow("runs of blanks alone stay for the caller")
            << "12  34" << "12  34" << QStringList{"12", "34"} << "12 34";
        // The comma stays inside an entry for LinesToBlanks and BetItems; only TidyTypedBets
        // splits "12,34" into two entries.
        QTest::newRow("commas are entries' business") << "12,34\n56" << "12,34 56" << QStringList{"12,34", "56"}
                                                      << "12 34 56";
        QTest::newRow("blanks only") << " \n " << "" << QStringList() << "";
        QTest::newRow("empty") << "" << "" << QStringList() << "";
    }
    void lineBreaksSeparateEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        QFETCH(QStringList, items);
        QFETCH(QString, tidied);
        QCOMPARE(q(LinesToBlanks(s(text))), joined);
        QStringList got;
        for (const auto item : BetItems(s(text)))
            got.append(q(item));
        QCOMPARE(got, items);
        QCOMPARE(q(TidyTypedBets(s(text))), tidied);
    }

    // Unlike CountBets, a leading blank is not trimmed and counts as an empty entry: " 12 34"
    // gives 3. Line breaks still separate entries without adding empty ones.
    void untrimmedCount()
    {
        QCOMPARE(q(CountBetsUntrimmed("")), QStringLiteral("共 0 注"));
        QCOMPARE(q(CountBetsUntrimmed(" 12 34")), QStringLiteral("共 3 注")); // a leading blank counts
        QCOMPARE(q(CountBetsUntrimmed("\n12\n34\n")), QStringLiteral("共 2 注"));
    }

    // Letters, digits and -_.~ stay as they are. Every other byte is written as % and two
    // upper-case hex digits, with a blank written as %20 and each byte of a multi-byte character
    // escaped separately.
    void percentEncode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unreserved characters stay") << "aZ09-_.~" << "aZ09-_.~";
        QTest::newRow("query characters are escaped") << "a b&c=d%e+f#g" << "a%20b%26c%3Dd%25e%2Bf%23g";
        QTest::newRow("other ASCII too") << "/?'\"<>" << "%2F%3F%27%22%3C%3E";
        QTest::newRow("中") << "中" << "%E4%B8%AD";
        QTest::newRow("é") << "é" << "%C3%A9";
        QTest::newRow("digits stay") << "后三3期" << "%E5%90%8E%E4%B8%893%E6%9C%9F";
        // fromUcs4 gives a QString holding a surrogate pair. The expected output is one four-byte
        // UTF-8 sequence, not two encoded surrogates.
        QTest::newRow("outside the BMP is one four-byte sequence") << QString::fromUcs4(U"😀") << "%F0%9F%98%80";
    }
    void percentEncode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(q(PercentEncodeUtf8(s(input))), expected);
    }

    // Bytes that are not valid UTF-8 become U+FFFD, written as %EF%BF%BD, once for each bad byte:
    // the cut-off two-byte start gives two replacements, not one.
    void percentEncodeMalformedUtf8IsReplaced()
    {
        QCOMPARE(q(PercentEncodeUtf8("a\xff" "b")), QString("a%EF%BF%BDb"));
        QCOMPARE(q(PercentEncodeUtf8("\xe4\xb8")), QString("%EF%BF%BD%EF%BF%BD")); // cut-off sequence
        // An overlong "&" or "/" must not come out as the character it hides.
        QCOMPARE(q(PercentEncodeUtf8("\xc0\xa6")), QString("%EF%BF%BD%EF%BF%BD"));
        QCOMPARE(q(PercentEncodeUtf8("\xe0\x80\xaf")), QString("%EF%BF%BD%EF%BF%BD%EF%BF%BD"));
        QCOMPARE(q(PercentEncodeUtf8("\xed\xa0\x80")), QString("%EF%BF%BD%EF%BF%BD%EF%BF%BD")); // a surrogate
        // The four bytes lie above the highest code point, and each one is replaced on its own.
        QCOMPARE(q(PercentEncodeUtf8("\xf4\x90\x80\x80")), QString("%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"));
    }

    // A cut never splits a character, whatever the text holds.
    void elideKeepsWholeCodePoints()
    {
        // 2^20 'x' plus the three-byte 前 is exactly 2^20 + 1 characters, so nothing is cut and no
        // "…" is added. The result is 2^20 + 3 bytes.
        const std::string cut = ElideForDisplay(std::string(1 << 20, 'x') + "前", (1 << 20) + 1);
        QCOMPARE(cut.size(), std::size_t((1 << 20) + 3));
        // With a limit of 1 only the first three-byte character is kept. What follows, including
        // the cut-off sequence at the end, is dropped behind "…".
        const std::string chinese = ElideForDisplay("\xe5\x89\x8d\xe4\xba\x8c\xe5\x8d", 1);
        QCOMPARE(q(chinese), QString("前…"));
        // A malformed byte is kept as the one character it reads as.
        QCOMPARE(ElideForDisplay("\xff\xfe" "ab", 1), std::string("\xff…"));
    }

    // The limit is inclusive: a 5-byte file reads with a limit of 5 and fails with a limit of 4. A
    // missing path and a folder each give their own message.
    void readFileBounded()
    {
        QTemporaryDir dir;
        const QString small = WriteFile(dir, "small.txt", "12 34");
        QCOMPARE(q(ReadFileBounded(s(small), 5).value()), QString("12 34"));
        const auto tooLarge = ReadFileBounded(s(small), 4);
        QVERIFY(!tooLarge);
        QCOMPARE(q(tooLarge.error().message), "文件 " + small + " 大于 4 字节，已停止读取。");

        const auto missing = ReadFileBounded(s(dir.filePath("none.txt")), 100);
        QCOMPARE(q(missing.error().message), "无法读取文件 " + dir.filePath("none.txt") + "：文件不存在。");
        const auto folder = ReadFileBounded(s(dir.path()), 100);
        QCOMPARE(q(folder.error().message), "无法读取文件 " + dir.path() + "：这是一个文件夹，不是文件。");
    }

    // ReadFileStart returns at most the given number of bytes, and sets longer only when the file
    // holds more. With a limit of 11, equal to the file's length, longer is false; with a limit of
    // 4 it returns "{\rt" with longer true.
    void readFileStart()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "notice.rtf", "{\\rtf1 abc}");
        const auto whole = ReadFileStart(s(path), 100);
        QCOMPARE(q(whole->bytes), QString("{\\rtf1 abc}"));
        QVERIFY(!whole->longer);
        const auto exact = ReadFileStart(s(path), 11);
        QCOMPARE(q(exact->bytes), QString("{\\rtf1 abc}"));
        QVERIFY(!exact->longer);
        const auto part = ReadFileStart(s(path), 4);
        QCOMPARE(q(part->bytes), QString("{\\rt"));
        QVERIFY(part->longer);
        QCOMPARE(q(ReadFileStart(s(dir.filePath("none")), 4).error().message),
                 "无法读取文件 " + dir.filePath("none") + "：文件不存在。");
    }

    // What is not a regular file is refused before a byte is read, at once, whatever is on the
    // other side: a device that never ends, a FIFO written without end, a FIFO whose writer stays
    // but never writes, a FIFO nobody opened, a socket. Each read runs on a thread of its own and
    // must end within 5 s: a reader that waits fails the check instead of hanging it.
    void readFileBoundedRefusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"/dev/zero", "endless FIFO", "silent writer", "no writer", "socket"})
            QTest::newRow(kind) << QString(kind);
    }
    // Each kind sets path to a different non-regular file. held and endless keep the test's end
    // open while both readers run.
    void readFileBoundedRefusesWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        std::unique_ptr<EndlessFifo> endless;
        int held = -1; // the test's own end of a FIFO or the socket
        QString path = dir.filePath("odd");
        if (kind == "/dev/zero") {
            path = "/dev/zero";
        } else if (kind == "endless FIFO") {
            endless = std::make_unique<EndlessFifo>(dir);
            path = endless->path();
        } else if (kind == "socket") {
            // A listening Unix socket bound at path. Nobody connects to it.
            held = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            // The address is zero-filled, and the name must be shorter than sun_path, so the
            // copied name stays terminated without an explicit zero.
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            QCOMPARE(::bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::listen(held, 1), 0);
        } else {
            // In the "no writer" case nobody ever opens the FIFO for writing, so a blocking open
            // for reading would wait for ever.
            QCOMPARE(::mkfifo(s(path).c_str(), 0600), 0);
            // Open for reading and writing: a writer exists that never writes.
            if (kind == "silent writer")
                held = ::open(s(path).c_str(), O_RDWR | O_CLOEXEC);
        }
        const std::string file = s(path);
        // The path is captured by value for the thread. The future from std::async waits for that
        // thread when destroyed, which is why a reader that is still waiting must be released
        // below before the slot returns.
        auto read = std::async(std::launch::async, [file] {
            return std::make_pair(ReadFileBounded(file, 1024), ReadFileStart(file, 1024));
        });
        // Up to 5 s for both reads. ended is false if either reader is still blocked.
        const bool ended = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // A FIFO can be opened for writing to release its reader; the socket is left out of this
        // step.
        if (!ended && kind != "socket") {
            // Lets the waiting reader go (no writer left: it reads the end), so that the failure
            // is reported instead of hanging.
            if (held >= 0)
                ::close(std::exchange(held, -1));
            endless.reset();
            ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
        }
        // The test's own end is closed on success too, so no descriptor outlives the row.
        if (held >= 0)
            ::close(held);
        // Checked only after the reader was released, so a wait shows up as this failure and not
        // as a hang.
        QVERIFY2(ended, "reading waited for what is on the other side");
        const auto [bounded, start] = read.get();
        QVERIFY(!bounded);
        // Both readers refuse with the same message naming the path.
        QCOMPARE(q(bounded.error().message), "不是普通文件：" + path);
        QVERIFY(!start);
        QCOMPARE(q(start.error().message), "不是普通文件：" + path);
        QVERIFY(IsOtherThanRegularFile(file));
    }

    // A missing path is not counted as other than a regular file, but a folder is.
    void isOtherThanRegularFile()
    {
        QTemporaryDir dir;
        QVERIFY(!IsOtherThanRegularFile(s(WriteFile(dir, "plain.txt", "1"))));
        QVERIFY(!IsOtherThanRegularFile(s(dir.filePath("none"))));
        QVERIFY(IsOtherThanRegularFile(s(dir.path())));
    }
};

// The tests need no QApplication. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_APPLESS_MAIN(TestTextHelpers)
#include "TestTextHelpers.moc"
