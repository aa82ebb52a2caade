#pragma once
// The program's one console writer. Any thread may call it; the text goes to the process's standard
// output as one piece ("%H:%M:%S : " + text, no line end), which the main window redirects into the
// debug console.
#include <QString>
#include <exception>
#include <functional>

void custom_print(const QString &value);
void custom_print(const char *value);
void custom_print(const std::string &value);
void custom_print(const std::exception &error);
template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
void custom_print(Number value)
{
    custom_print(QString::number(value));
}

// Writes `text` to the standard output as one piece, without a time stamp.
void write_stdout(const QString &text);

// The process's standard output. Until a writer is installed, pieces go to the real stdout. Installing
// an empty function restores the real stdout. Writes and installs are serialised, so a piece is never
// split or interleaved with another.
void install_stdout_writer(std::function<void(const QString &)> writer);
