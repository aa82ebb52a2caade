#pragma once
// One line of a log or report file taken apart in place, without copying: its time stamp (the wall
// clock as logged, counted as seconds since 1970 as if it were UTC, so that a change of daylight saving
// time shows as a step and never shifts a row) and its cells after date and time. Either separator
// format. Reused line after line; one thread.
#include <QtGlobal>

#include <vector>

class LogRow
{
public:
    struct Cell
    {
        const char *begin;
        const char *end;
    };

    // False for a header or a line that is not a data row.
    bool parse(const char *begin, const char *end);

    qint64 seconds() const { return stamp; }
    const std::vector<Cell> &cells() const { return valueCells; }
    // A cell as a number, a decimal comma taken as a point; NaN when it is none.
    static double number(Cell cell);

private:
    bool parseStamp(Cell date, Cell time);

    qint64 stamp = 0;
    std::vector<Cell> valueCells;
    // The day of the row before, as most rows share it.
    char lastDate[16] = {};
    int lastDateLength = 0;
    qint64 lastDay = 0;
};
