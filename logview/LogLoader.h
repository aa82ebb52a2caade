#pragma once
// Builds the decimated index of a log or report file with its continuation files in one pass, with
// memory bounded by the bucket count, not by the file's length. Synchronous: run it in a worker thread;
// progress and cancellation are thread-safe.
#include "LogIndex.h"

#include <atomic>
#include <functional>

struct LogLoadOptions
{
    int maxBuckets = 1 << 17;          // 36 hours at one row a second are kept row by row
    std::function<void(int)> progress; // percent of the bytes read, from the loading thread
    const std::atomic<bool> *cancel = nullptr;
};

class LogLoader
{
public:
    static LogIndex load(const QString &path, const LogLoadOptions &options = {});
};
