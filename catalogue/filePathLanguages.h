#pragma once
// The resource folder that holds the text catalogue. One instance per process, created on first use (a
// QCoreApplication must exist by then); immutable afterwards, so any thread may read it.
#include <QString>

class filePathLanguages
{
public:
    static filePathLanguages &instance();

    // The folder path, ending in the separator.
    const QString csv_path;

    filePathLanguages(const filePathLanguages &) = delete;
    filePathLanguages &operator=(const filePathLanguages &) = delete;

private:
    filePathLanguages();
};
