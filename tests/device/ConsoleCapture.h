#pragma once
// Collects what the code under test prints to the console while it lives.
#include "custom_print.h"

#include <QStringList>

#include <mutex>

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        install_stdout_writer([this](const QString &text) {
            std::lock_guard<std::mutex> hold(m);
            lines << text;
        });
    }
    ~ConsoleCapture() { install_stdout_writer({}); }

    QStringList take()
    {
        std::lock_guard<std::mutex> hold(m);
        QStringList out;
        out.swap(lines);
        return out;
    }
    // Whether a printed piece ends with `text` (pieces carry a time stamp in front).
    bool printed(const QString &text)
    {
        std::lock_guard<std::mutex> hold(m);
        for (const QString &line : lines)
            if (line.endsWith(text))
                return true;
        return false;
    }

private:
    std::mutex m;
    QStringList lines;
};
