#include "TextRedirecor.h"

#include "catalogue/custom_print.h"

TextRedirecor::TextRedirecor(QTextEdit *widget, InMain *mainThread)
    : widget(widget), mainThread(mainThread),
      log(ConsoleLog::create(widget ? widget->document() : nullptr, mainThread))
{
}

TextRedirecor::~TextRedirecor()
{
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
