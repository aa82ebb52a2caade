#pragma once
// What the debug console shows, fed from any thread. post() only queues the piece under a short lock and,
// for the first piece of a batch, asks the dispatcher for one main-thread run; that run appends the oldest
// queued pieces (at most maxBatch) as one edit of the console's document, and the next batch follows
// batchGap later at the earliest. So the window pays at most one append per event-loop turn however fast the
// pieces come, and while a flood outruns it only the newest maxLines pieces wait (older ones would scroll off
// anyway). The document keeps the last maxLines paragraphs. A piece whose message (after the time stamp)
// repeats the line before, or continues a repeating pair of lines, folds into that line with a repeat count
// and the newest time stamp; a folded pair swaps its lines so that the newest stays at the bottom. Nothing
// folds across a separation: pieces of two operations stay apart even when their texts are the same. A
// piece naming a file written (print_file_written) shows its "Open folder" link and never folds.
// Thread use: post(), separate() and clear() from any thread; the document only in the main thread. The
// queued run holds the log by a shared pointer, so it may outlive whoever created the log.
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class InMain;

class ConsoleLog : public std::enable_shared_from_this<ConsoleLog>
{
public:
    static constexpr int maxLines = 10000;
    static constexpr std::chrono::milliseconds batchGap{50};
    static constexpr int maxBatch = 200; // lines appended in one turn

    // The document gets the bound on its paragraph count (which also turns off its undo history). Tests
    // hand in a shorter gap.
    static std::shared_ptr<ConsoleLog> create(QTextDocument *document, InMain *dispatcher,
                                              std::chrono::milliseconds gap = batchGap);

    void post(const QString &piece);
    // What is posted after this never folds into what was posted before it.
    void separate();
    // Empties the console: pieces posted before it are dropped, later ones shown.
    void clear();

    // `piece` with its "HH:MM:SS : " stamp removed; pieces without a stamp are their own message.
    static QString messageOf(const QString &piece);
    // The shown text of a line folded `count` times.
    static QString folded(const QString &piece, int count);

private:
    ConsoleLog(QTextDocument *document, InMain *dispatcher, std::chrono::milliseconds gap);

    struct Line
    {
        QString piece;   // the newest piece folded into this line
        QString message; // its message, what folding compares
        int count = 1;
    };

    struct Piece
    {
        QString text;
        bool separation = false;
    };

    void schedule(); // with lock held

    // Main thread.
    void appendPending();
    void endGap();
    bool foldInto(const QString &piece, const QString &message);
    void rewrite(int fromEnd, const Line &line);

    const QPointer<QTextDocument> document;
    const QPointer<InMain> dispatcher;
    const std::chrono::milliseconds gap;

    std::mutex lock;
    std::deque<Piece> pending; // guarded by lock
    bool scheduled = false;    // a batch is queued or its gap runs; guarded by lock
    bool clearFirst = false;   // guarded by lock

    std::vector<Line> tail;   // the last two lines shown; main thread
    bool alternating = false; // the two lines of tail take turns; main thread
};
