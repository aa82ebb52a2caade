/*
 * Forwards writes, separators and clears to a ConsoleLog, and swaps the process's stdout writer in
 * and out.
 */
#include "TextRedirecor.h"

#include "catalogue/custom_print.h"

TextRedirecor::TextRedirecor(QTextEdit *textEdit, InMain *mainDispatcher, std::chrono::milliseconds batchGap)
    : widget(textEdit), mainThread(mainDispatcher),
      log(ConsoleLog::create(textEdit ? textEdit->document() : nullptr, mainDispatcher, batchGap))
{
}

TextRedirecor::~TextRedirecor()
{
    // Removing the writer is needed because the installed lambda captures this.
    if (installed)
        install_stdout_writer({});
}

void TextRedirecor::write(const QString &text)
{
    log->post(text);
}

void TextRedirecor::separate()
{
    log->separate();
}

void TextRedirecor::flush()
{
    log->clear();
}

void TextRedirecor::install()
{
    install_stdout_writer([this](const QString &text) { write(text); });
    installed = true;
}
