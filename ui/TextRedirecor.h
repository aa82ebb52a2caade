#pragma once
// The process's standard output once install()ed: each piece written (by custom_print, write_stdout or
// std::cout) is handed to the main thread through the dispatcher and appended to the console text area as
// its own paragraph, in batches, bounded and with repeats folded (ConsoleLog). write() and flush() may be
// called from any thread; the text area is touched only in the main thread. Requests made after the text area
// or the dispatcher is gone are dropped. Destroying the redirector restores the real standard output if it is
// the installed one; destroy it before the dispatcher.
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include "ConsoleLog.h"
#include "threading/InMain.h"

#include <memory>

class TextRedirecor
{
public:
    // `batchGap`: the least time between two appends to the text area (tests shorten it).
    TextRedirecor(QTextEdit *widget, InMain *mainThread,
                  std::chrono::milliseconds batchGap = ConsoleLog::batchGap);
    ~TextRedirecor();

    TextRedirecor(const TextRedirecor &) = delete;
    TextRedirecor &operator=(const TextRedirecor &) = delete;

    void write(const QString &text);
    // Lines written after this never fold into those written before (a new operation of the user).
    void separate();
    // Empties the text area.
    void flush();
    // Makes this the process's standard output.
    void install();

    const QPointer<QTextEdit> widget;
    const QPointer<InMain> mainThread;

private:
    const std::shared_ptr<ConsoleLog> log;
    bool installed = false;
};
