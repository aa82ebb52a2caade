#include "TextRedirecor.h"

#include "custom_print.h"

TextRedirecor::TextRedirecor(QTextEdit *widget, InMain *mainThread) : widget(widget), mainThread(mainThread)
{
}

TextRedirecor::~TextRedirecor()
{
    if (installed)
        install_stdout_writer({});
}

void TextRedirecor::write(const QString &text)
{
    if (InMain *dispatcher = mainThread.data())
        dispatcher->call([area = widget, text] {
            if (area)
                area->append(text);
        });
}

void TextRedirecor::flush()
{
    if (InMain *dispatcher = mainThread.data())
        dispatcher->call([area = widget] {
            if (area)
                area->clear();
        });
}

void TextRedirecor::install()
{
    install_stdout_writer([this](const QString &text) { write(text); });
    installed = true;
}
