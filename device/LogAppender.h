#pragma once
// Appends text to a log file as one whole piece or not at all: a failed or short write is cut back to
// the length the file had, so a retry never leaves a broken or merged line. Any thread.
#include <QString>

#include <stdexcept>

// Names the file and gives the system's reason.
class LogWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class LogAppender
{
public:
    // Creates the file when needed. Throws LogWriteError.
    static void append(const QString &path, const QString &text);
};
