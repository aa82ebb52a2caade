#pragma once
// The program's one console writer. Any thread may call it; the text goes to the process's standard
// output as one piece ("%H:%M:%S : " + text, no line end), which the main window redirects into the
// debug console.
#include <QString>
#include <QTime>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

void custom_print(const QString &value);
void custom_print(const char *value);
void custom_print(const std::string &value);
void custom_print(const std::exception &error);
template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
void custom_print(Number value)
{
    custom_print(QString::number(value));
}

// One console message that names a file the program wrote (`text` names it), with an action that opens
// the file's folder. The piece carries the folder after a mark that no message contains.
void print_file_written(const QString &text, const QString &path);
struct FileWritten
{
    QString text; // with its time stamp
    QString folder;
};
// The parts of a piece that print_file_written made; nothing for any other piece.
std::optional<FileWritten> file_written_in(const QString &piece);

// The console line of `text` printed at `time`: "HH:MM:SS : " + text.
QString time_stamped(const QTime &time, const QString &text);

// Writes `text` to the standard output as one piece, without a time stamp.
void write_stdout(const QString &text);

// The process's standard output. Until a writer is installed, pieces go to the real stdout. Installing
// an empty function restores the real stdout. Writes and installs are serialised, so a piece is never
// split or interleaved with another. The first install also routes std::cout through the same path, so
// plain stream output reaches the installed writer too (install from the main thread before worker
// threads use std::cout). The writer runs under the output lock: it must not print itself.
void install_stdout_writer(std::function<void(const QString &)> writer);

// True while this thread runs the installed writer: printing now would wait for the output lock this
// thread already holds.
bool stdout_writer_running();
