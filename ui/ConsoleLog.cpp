#include "ConsoleLog.h"

#include "FolderLink.h"
#include "threading/InMain.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <iterator>

std::shared_ptr<ConsoleLog> ConsoleLog::create(QTextDocument *document, InMain *dispatcher,
                                               std::chrono::milliseconds gap)
{
    return std::shared_ptr<ConsoleLog>(new ConsoleLog(document, dispatcher, gap));
}

ConsoleLog::ConsoleLog(QTextDocument *consoleDocument, InMain *mainDispatcher,
                       std::chrono::milliseconds appendGap)
    : document(consoleDocument), dispatcher(mainDispatcher), gap(appendGap)
{
    if (consoleDocument)
        consoleDocument->setMaximumBlockCount(maxLines);
}

void ConsoleLog::post(const QString &piece)
{
    std::lock_guard<std::mutex> guard(lock);
    pending.push_back(Piece{piece});
    if (pending.size() > size_t(maxLines))
        pending.pop_front();
    schedule();
}

// Waits for the next piece: a separation alone changes nothing shown.
void ConsoleLog::separate()
{
    std::lock_guard<std::mutex> guard(lock);
    if (pending.empty() || !pending.back().separation)
        pending.push_back(Piece{QString(), true});
}

void ConsoleLog::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    pending.clear();
    clearFirst = true;
    schedule();
}

void ConsoleLog::schedule()
{
    if (scheduled)
        return;
    if (InMain *inMain = dispatcher.data()) {
        scheduled = true;
        inMain->call([self = shared_from_this()] { self->appendPending(); });
    }
}

QString ConsoleLog::messageOf(const QString &piece)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d : "));
    const auto match = stamp.match(piece);
    return match.hasMatch() ? piece.mid(match.capturedLength()) : piece;
}

QString ConsoleLog::folded(const QString &piece, int count)
{
    return count == 1 ? piece : piece + QStringLiteral("  (×%1)").arg(count);
}

void ConsoleLog::appendPending()
{
    std::deque<Piece> batch;
    bool emptyFirst = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Laying out a line costs the GUI thread a tenth of a millisecond or more: a few hundred a turn
        // keep the window responsive, the rest wait for the next turn.
        const auto taken = pending.begin() + std::min<std::ptrdiff_t>(pending.size(), maxBatch);
        batch.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(taken));
        pending.erase(pending.begin(), taken);
        emptyFirst = clearFirst;
        clearFirst = false;
    }
    if (!document) {
        std::lock_guard<std::mutex> guard(lock);
        scheduled = false;
        return;
    }
    // The next batch waits a moment: posting a call for every batch of a flood would keep the event loop
    // busy with posted events only, and its timers (and with them the page's own work) would starve.
    QTimer::singleShot(gap, document, [self = shared_from_this()] { self->endGap(); });
    if (emptyFirst) {
        document->clear();
        tail.clear();
        alternating = false;
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Piece &next : batch) {
        if (next.separation) {
            tail.clear();
            alternating = false;
            continue;
        }
        const QString &piece = next.text;
        const QString message = messageOf(piece);
        if (foldInto(piece, message))
            continue;
        cursor.movePosition(QTextCursor::End);
        if (!document->isEmpty() || !tail.empty())
            cursor.insertBlock();
        if (const auto file = file_written_in(piece))
            FolderLink::insert(cursor, *file);
        else
            cursor.insertText(piece);
        tail.push_back(Line{piece, message, 1});
        alternating = false;
        if (tail.size() > 2)
            tail.erase(tail.begin());
    }
    cursor.endEditBlock();
}

void ConsoleLog::endGap()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (pending.empty() && !clearFirst) {
            scheduled = false;
            return;
        }
    }
    appendPending();
}

// Blank pieces (the line ends of plain printing) never fold: a count on an empty line says nothing. Nor
// does a file written: each names its own file, and its action would not survive a rewrite.
bool ConsoleLog::foldInto(const QString &piece, const QString &message)
{
    if (message.trimmed().isEmpty() || tail.empty() || file_written_in(piece))
        return false;
    Line &last = tail.back();
    if (last.message == message) {
        alternating = false;
        last.piece = piece;
        ++last.count;
        rewrite(0, last);
        return true;
    }
    // "A B" repeating: the next A folds into the A line while both lines have been seen equally often,
    // or while they take turns. The two lines swap so that the line folded last, the newest, is at the
    // bottom: "A B A" shows "B", "A (×2)".
    Line &first = tail.front();
    if (tail.size() == 2 && first.message == message && (first.count == last.count || alternating)) {
        first.piece = piece;
        ++first.count;
        std::swap(first, last);
        rewrite(1, first);
        rewrite(0, last);
        alternating = true;
        return true;
    }
    return false;
}

void ConsoleLog::rewrite(int fromEnd, const Line &line)
{
    QTextBlock block = document->lastBlock();
    for (int i = 0; i < fromEnd && block.isValid(); ++i)
        block = block.previous();
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(folded(line.piece, line.count));
}
