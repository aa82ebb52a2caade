#pragma once
// One line per write request received for this device, flushed at once so that a reader of the file
// sees every line as soon as the answer is on its way:
//   W fc=16 unit=18 start=100 words=0x4c45,0x4556,0x4c30
// Server thread only.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <vector>

class WriteLog
{
public:
    // Empty path: standard output. Throws std::runtime_error when the file cannot be opened.
    explicit WriteLog(const QString &path);
    ~WriteLog();
    WriteLog(const WriteLog &) = delete;
    WriteLog &operator=(const WriteLog &) = delete;

    void record(int function, int unit, int start, const std::vector<std::uint16_t> &words);
    static QString format(int function, int unit, int start, const std::vector<std::uint16_t> &words);

private:
    std::FILE *out;
    bool ownsFile;
};
