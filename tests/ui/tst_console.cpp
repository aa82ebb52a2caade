// The console path: time-stamped printing, the redirected standard output, the main-thread dispatcher
// and the console frame.
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "threading/InMain.h"
#include "ui/ConsoleLog.h"
#include "ui/DebugWindow.h"
#include "ui/TextRedirecor.h"

#include "tests/support/TestCatalogue.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Between two appends to the console: none, so that a flood or a second batch comes at once.
constexpr auto shortGap = 0ms;

// The pattern is a two-digit hh:mm:ss stamp, " : " and the message. DotMatchesEverything lets
// messages with line breaks, such as "two\nlines", match as a whole.
const QRegularExpression stamped(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d) : (.*)$"),
                                 QRegularExpression::DotMatchesEverythingOption);

// While it exists, this collects every piece of standard output; on destruction it installs an
// empty writer, which sends output back to the real stdout.
class Captured
{
public:
    Captured()
    {
        install_stdout_writer([this](const QString &text) { pieces.append(text); });
    }
    ~Captured() { install_stdout_writer({}); }
    QStringList pieces;
};

// One entry per line of the area, with empty lines left out.
QStringList paragraphs(const QTextEdit &area)
{
    return area.toPlainText().split('\n', Qt::SkipEmptyParts);
}

// Stands in for the desktop's file manager.
class FolderOpener : public QObject
{
    Q_OBJECT
public slots:
    // setUrlHandler calls this slot by its name, "open".
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void timeStampFormat();
    void customPrintWritesOnePiece_data();
    void customPrintWritesOnePiece();
    void stdCoutFollowsTheInstalledWriter();

    void dispatcherDefersAndKeepsOrder();
    void dispatcherRunsWorkerCallsInMainThread();

    void redirectorKeepsEveryMessageWholeAndInOrder();
    void flushEmptiesTheConsole();
    void requestsAfterTeardownAreDropped();
    void floodKeepsTheNewestLinesInOrder();
    void repeatsFold_data();
    void repeatsFold();
    void consoleFollowsNewestUnlessScrolledUp();
    void fileWrittenOpensItsFolder();
    void onePassAppendsAWholeBatch();

    void debugWindowRetranslatesTitle();

private:
    QTemporaryDir dir;
};

void TestConsole::initTestCase()
{
    QVERIFY(dir.isValid());
    // The Language singleton is set up once from the test catalogue before any test;
    // debugWindowRetranslatesTitle reads its texts.
    Language::instance(0, writeCatalogue(dir, kitCatalogue()));
}

void TestConsole::timeStampFormat()
{
    // Fields are zero-padded to two digits, and the " : " separator stays even for an empty
    // message.
    QCOMPARE(time_stamped(QTime(9, 5, 7), "message"), QString("09:05:07 : message"));
    QCOMPARE(time_stamped(QTime(23, 59, 0), ""), QString("23:59:00 : "));
}

void TestConsole::customPrintWritesOnePiece_data()
{
    // kind picks the custom_print overload: 0 QString, 1 C string, 2 std::string, 3 exception, 4
    // double.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("QString") << 0 << "Modbus address 7 answered";
    QTest::newRow("C string") << 1 << "Einstellungen übernommen";
    QTest::newRow("std::string") << 2 << "two\nlines";
    QTest::newRow("caught error shows its message") << 3 << "Connection timed out";
    QTest::newRow("number") << 4 << "42.5";
}

void TestConsole::customPrintWritesOnePiece()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    Captured console;
    const QTime before = QTime::currentTime();
    switch (kind) {
    case 0:
        custom_print(text);
        break;
    case 1:
        custom_print(text.toUtf8().constData());
        break;
    case 2:
        custom_print(text.toStdString());
        break;
    case 3:
        // An exception prints its message text.
        custom_print(std::runtime_error(text.toStdString()));
        break;
    default:
        custom_print(42.5);
        break;
    }
    // Stamp and text must reach the writer as one piece, so that prints from several threads
    // cannot interleave inside a line.
    QCOMPARE(console.pieces.size(), 1);
    const auto match = stamped.match(console.pieces.first());
    QVERIFY2(match.hasMatch(), qPrintable(console.pieces.first()));
    QCOMPARE(match.captured(4), text);
    const QTime stamp(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The stamp must lie within 1 s of `before`. The second branch accepts a midnight wrap: before
    // at 23:59:59 and a stamp of 00:00:00 give secsTo = -86399.
    QVERIFY2(qAbs(before.secsTo(stamp)) <= 1 || qAbs(before.secsTo(stamp)) >= 86399,
             qPrintable(console.pieces.first()));
}

void TestConsole::stdCoutFollowsTheInstalledWriter()
{
    {
        Captured console;
        std::cout << "plain " << 7 << std::flush;
        std::cout << 'x' << std::endl;
        // The pieces are joined because cout may hand its text over in several pieces; endl
        // contributes the "\n".
        QCOMPARE(console.pieces.join(QString()), QString("plain 7x\n"));
    }
    Captured later;
    // Clearing the writer while `later` still exists sends output to the real stdout, so nothing
    // reaches `later`.
    install_stdout_writer({});
    std::cout << "to the real stdout" << std::endl;
    QVERIFY(later.pieces.isEmpty());
}

void TestConsole::dispatcherDefersAndKeepsOrder()
{
    // call() only queues: nothing has run when it returns. Calls run in the order made, and a call
    // made from inside a running call goes after those already queued.
    InMain inMain;
    QStringList ran;
    inMain.call([&] { ran << "first"; });
    // Extra arguments are passed on to the callable, giving "second2".
    inMain.call([&](const QString &word, int n) { ran << word + QString::number(n); }, QString("second"), 2);
    inMain.call([&] { inMain.call([&] { ran << "queued while running"; }); });
    QVERIFY(ran.isEmpty());
    QTRY_COMPARE(ran, (QStringList{"first", "second2", "queued while running"}));
}

void TestConsole::dispatcherRunsWorkerCallsInMainThread()
{
    InMain inMain;
    QThread *ranIn = nullptr;
    // A call made from a worker thread still runs in the main thread.
    std::thread worker([&] { inMain.call([&] { ranIn = QThread::currentThread(); }); });
    worker.join();
    QTRY_COMPARE(ranIn, QCoreApplication::instance()->thread());
}

void TestConsole::redirectorKeepsEveryMessageWholeAndInOrder()
{
    QTextEdit area;
    InMain inMain;
    TextRedirecor redirector(&area, &inMain);
    // install() routes custom_print output into the area.
    redirector.install();

    constexpr int perThread = 400;
    // Two threads print 400 lines each, padded with 20 x's so that a line split or mixed with
    // another thread's line fails the pattern below.
    auto printer = [](int id) {
        for (int n = 0; n < perThread; ++n)
            custom_print(QStringLiteral("thread %1 message %2 %3").arg(id).arg(n).arg(QString(20, 'x')));
    };
    std::thread a(printer, 0), b(printer, 1);
    a.join();
    b.join();
    QTRY_COMPARE(paragraphs(area).size(), 2 * perThread);

    int next[2] = {0, 0};
    const QRegularExpression body(QStringLiteral("^thread ([01]) message (\\d+) x{20}$"));
    for (const QString &line : paragraphs(area)) {
        const auto outer = stamped.match(line);
        QVERIFY2(outer.hasMatch(), qPrintable(line));
        const auto inner = body.match(outer.captured(4));
        QVERIFY2(inner.hasMatch(), qPrintable(line));
        const int id = inner.captured(1).toInt();
        // Each thread's message numbers must appear in ascending order with none lost.
        QCOMPARE(inner.captured(2).toInt(), next[id]++);
    }
}

void TestConsole::flushEmptiesTheConsole()
{
    QTextEdit area;
    InMain inMain;
    TextRedirecor redirector(&area, &inMain);
    // write() appends even without install().
    redirector.write("kept until flushed");
    QTRY_COMPARE(area.toPlainText(), QString("kept until flushed"));
    // flush() clears the area, so the next write starts on an empty console.
    redirector.flush();
    redirector.write("after the flush");
    QTRY_COMPARE(area.toPlainText(), QString("after the flush"));
}

void TestConsole::requestsAfterTeardownAreDropped()
{
    auto area = std::make_unique<QTextEdit>();
    InMain inMain;
    {
        TextRedirecor redirector(area.get(), &inMain);
        redirector.install();
        custom_print("queued before the area goes");
        // The area is destroyed while the append is still queued, and the flush then queues a
        // clear for an area that no longer exists.
        area.reset();
        redirector.flush();
        QTest::qWait(20); // the queued append and clear find no area: nothing happens
        auto dispatcher = std::make_unique<InMain>();
        QTextEdit other;
        // The orphan's dispatcher is gone before the write and flush below, which must then do
        // nothing.
        TextRedirecor orphan(&other, dispatcher.get());
        dispatcher.reset();
        orphan.write("no dispatcher any more");
        orphan.flush();
    }
    // The redirector restored the real standard output when it went.
    Captured console;
    custom_print("back on stdout");
    // Exactly one piece shows that the standard output is no longer routed to the destroyed
    // redirector.
    QCOMPARE(console.pieces.size(), 1);
}

void TestConsole::floodKeepsTheNewestLinesInOrder()
{
    QTextEdit area;
    InMain inMain;
    TextRedirecor redirector(&area, &inMain, shortGap);
    redirector.install();
    // More than three times the line limit, so the oldest lines must be dropped several times
    // over.
    constexpr int total = 3 * ConsoleLog::maxLines + 123;
    std::thread worker([] {
        for (int n = 0; n < total; ++n)
            custom_print(QStringLiteral("line %1").arg(n));
    });
    worker.join();
    const QString last = QStringLiteral("line %1").arg(total - 1);
    QTRY_VERIFY(area.document()->lastBlock().text().endsWith(last));
    QCOMPARE(area.document()->blockCount(), ConsoleLog::maxLines);
    int expected = total - ConsoleLog::maxLines;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(ConsoleLog::messageOf(block.text()), QStringLiteral("line %1").arg(expected++));
}

// "|" stands for the start of another operation of the user.
void TestConsole::repeatsFold_data()
{
    // Rows give the messages written and the lines expected after folding; after separate() no
    // line folds into one written before it.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("same line thrice") << QStringList{"a", "a", "a"} << QStringList{"a  (×3)"};
    QTest::newRow("distinct lines stay") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("repeating pair") << QStringList{"a", "b", "a", "b", "a"}
                                    << QStringList{"b  (×2)", "a  (×3)"};
    QTest::newRow("pair broken off") << QStringList{"a", "b", "b", "a"} << QStringList{"a", "b  (×2)", "a"};
    QTest::newRow("return after a pair") << QStringList{"a", "b", "a", "a"} << QStringList{"b", "a  (×3)"};
    // Empty messages never fold, even when repeated.
    QTest::newRow("blank lines never fold") << QStringList{"", "", "x"} << QStringList{"", "", "x"};
    QTest::newRow("two operations, same line")
        << QStringList{"a", "|", "a", "a"} << QStringList{"a", "a  (×2)"};
    QTest::newRow("two operations, same pair")
        << QStringList{"a", "b", "|", "a", "b"} << QStringList{"a", "b", "a", "b"};
}

void TestConsole::repeatsFold()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, shown);
    QTextEdit area;
    InMain inMain;
    TextRedirecor redirector(&area, &inMain, shortGap);
    // Half before the first batch and half after it: folding must carry across batches.
    for (int i = 0; i < messages.size(); ++i) {
        if (messages[i] == "|")
            redirector.separate();
        else
            redirector.write(time_stamped(QTime(10, 0, i), messages[i]));
        // Processing events halfway delivers the first batch before the rest is written.
        if (i == messages.size() / 2)
            QCoreApplication::processEvents();
    }
    auto shownLines = [&area] {
        QStringList got;
        for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next())
            got.append(ConsoleLog::messageOf(block.text()));
        return got;
    };
    QTRY_COMPARE(shownLines(), shown);
    // Time order: each line carries the stamp of its newest piece, no line sits above an older one, and
    // the line written last is at the bottom.
    QStringList stamps;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next())
        stamps.append(block.text().left(8));
    QStringList sorted = stamps;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(stamps, sorted);
    // Four messages, for example, leave 10:00:03 as the stamp of the bottom line.
    QCOMPARE(stamps.last(), QTime(10, 0, messages.size() - 1).toString("HH:mm:ss"));
}

// The console stays at its newest line as lines come, unless the user has scrolled up to read.
void TestConsole::consoleFollowsNewestUnlessScrolledUp()
{
    auto *area = new QTextEdit;
    DebugWindow window(area);
    // The small height makes 50 lines overflow, so the scroll bar has a range to test.
    window.resize(400, 150);
    window.show();
    InMain inMain;
    TextRedirecor redirector(area, &inMain);
    QScrollBar *bar = area->verticalScrollBar();
    const auto writeLines = [&](int from) {
        for (int n = from; n < from + 50; ++n)
            redirector.write(QStringLiteral("line %1").arg(n));
        QTRY_VERIFY(area->document()->lastBlock().text() == QStringLiteral("line %1").arg(from + 49));
        // This lets the layout bring the scroll bar up to date before its position is checked.
        QCoreApplication::processEvents();
    };
    writeLines(0);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 2); // the user reads an earlier line
    const int reading = bar->value();
    writeLines(50);
    // While the user is scrolled up, new lines leave the position unchanged.
    QCOMPARE(bar->value(), reading);

    bar->setValue(bar->maximum()); // back at the bottom: follows again
    writeLines(100);
    QCOMPARE(bar->value(), bar->maximum());
}

// A file written is named with an action that opens its folder; two such lines never fold.
void TestConsole::fileWrittenOpensItsFolder()
{
    auto *area = new QTextBrowser;
    DebugWindow window(area);
    window.resize(700, 200);
    window.show();
    InMain inMain;
    TextRedirecor redirector(area, &inMain);
    redirector.install();
    const QString path = dir.filePath("run/day1.csv");
    print_file_written("Logging to " + path, path);
    print_file_written("Logging to " + path, path);
    // Clearing the writer keeps any other output out of the area.
    install_stdout_writer({});
    QTRY_COMPARE(area->document()->blockCount(), 2);
    const QTextBlock line = area->document()->lastBlock();
    // The message is the given text, two spaces and then the folder link.
    QVERIFY2(ConsoleLog::messageOf(line.text()).startsWith("Logging to " + path + "  "),
             qPrintable(line.text()));

    FolderOpener opener;
    QDesktopServices::setUrlHandler("file", &opener, "open");
    QTextCursor onLink(line);
    onLink.movePosition(QTextCursor::EndOfBlock);
    // Two characters back from the end of the line lands inside the link text.
    onLink.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
    QVERIFY(onLink.charFormat().isAnchor());
    const QPoint at = area->cursorRect(onLink).center();
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, at);
    QDesktopServices::unsetUrlHandler("file");
    // Clicking the link opens the folder that holds the file, not the file itself.
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("run"))});
}

void TestConsole::onePassAppendsAWholeBatch()
{
    QTextEdit area;
    InMain inMain;
    TextRedirecor redirector(&area, &inMain);
    // Each emission of sig is one posted pass of the dispatcher.
    QSignalSpy passes(&inMain, &InMain::sig);
    const int written = ConsoleLog::maxBatch + 50;
    for (int n = 0; n < written; ++n)
        redirector.write(QStringLiteral("piece %1").arg(n));
    // All the writes share a single posted pass, and nothing is appended before the event loop
    // runs; an empty document still counts one block.
    QCOMPARE(passes.size(), 1);
    QCOMPARE(area.document()->blockCount(), 1);
    // One turn appends one batch, the oldest pieces first.
    QCoreApplication::processEvents();
    // One pass appends exactly maxBatch pieces, the oldest first.
    QCOMPARE(area.document()->blockCount(), ConsoleLog::maxBatch);
    QCOMPARE(area.document()->lastBlock().text(), QStringLiteral("piece %1").arg(ConsoleLog::maxBatch - 1));
    // The rest, and what comes meanwhile, follow after the gap without another posted call.
    redirector.write("next batch");
    // The remaining 50 pieces and "next batch" follow after the gap, and the spy count at 921
    // shows that no further pass was posted.
    QTRY_COMPARE(area.document()->blockCount(), written + 1);
    QCOMPARE(area.document()->lastBlock().text(), QStringLiteral("next batch"));
    QCOMPARE(passes.size(), 1);
}

void TestConsole::debugWindowRetranslatesTitle()
{
    Language &language = Language::instance();
    auto *area = new QTextEdit;
    DebugWindow window(area);
    // The title is the catalogue's text for the key STATUS.
    QCOMPARE(window.group->title(), QString("STATUS"));
    QCOMPARE(area->parentWidget(), window.group);
    area->append("console text");
    language.current_language = 2;
    window.update_text();
    language.current_language = 1;
    QCOMPARE(window.group->title(), QString("ZUSTAND"));
    // Retranslating the window leaves the area's contents untouched.
    QCOMPARE(area->toPlainText(), QString("console text"));
}

// Creates a full application object, since these tests show widgets.
QTEST_MAIN(TestConsole)
#include "tst_console.moc"
