/*
 * Splits a delimited log line in place into a time stamp and trimmed value cells, and reads a cell
 * as a number without any locale lookup. parse takes the first comma or semicolon as the separator
 * for the whole line, passes the date and time cells to parseStamp, then cuts the rest into cells
 * that point into the caller's buffer. Those cells stay valid only while that buffer lives and
 * until the next parse. parseStamp caches the last date text and its day count, so a calendar
 * conversion happens only when the date changes.
 */
#include "LogRow.h"

#include <QDate>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isBlank(char c)
{
    // Carriage return counts as blank, so the last cell of a CRLF line loses its '\r'.
    return c == ' ' || c == '\t' || c == '\r';
}

LogRow::Cell trimmed(LogRow::Cell cell)
{
    // Only the pointers move; an empty or all-blank cell ends with begin == end.
    while (cell.begin < cell.end && isBlank(*cell.begin))
        ++cell.begin;
    while (cell.end > cell.begin && isBlank(cell.end[-1]))
        --cell.end;
    return cell;
}

// "2024:03:07" or "09:05:03" into three numbers.
bool threeNumbers(LogRow::Cell cell, int out[3])
{
    int part = 0;
    int digits = 0;
    out[0] = out[1] = out[2] = 0;
    // part indexes out: a colon with no digit before it, or a third colon, fails. A seventh digit
    // in one number falls to the last branch and fails. "2024:03:07" gives {2024, 3, 7}; "9::5"
    // fails at the second colon.
    for (const char *p = cell.begin; p < cell.end; ++p) {
        if (*p == ':') {
            if (digits == 0 || ++part > 2)
                return false;
            digits = 0;
        } else if (*p >= '0' && *p <= '9' && digits < 6) {
            out[part] = out[part] * 10 + (*p - '0');
            ++digits;
        } else {
            return false;
        }
    }
    // Exactly two colons with digits after the last: "09:05" and an empty cell both fail.
    return part == 2 && digits > 0;
}

double powerOfTen(int magnitude)
{
    static const double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // 1e22 is the largest power of ten a double holds exactly, so the table gives exact divisors;
    // callers pass only zero or positive magnitudes.
    return magnitude <= 22 ? exact[magnitude] : std::pow(10.0, magnitude);
}

} // namespace

bool LogRow::parse(const char *begin, const char *end)
{
    // Cleared first, so a rejected line leaves no cells from the line before.
    valueCells.clear();
    // The separator follows the date; a header line has none there.
    const char *dateEnd = begin;
    // The first ',' or ';' decides the separator for the line: in "2024:03:07;09:05:03;1,5" it is
    // ';', so the comma in "1,5" stays inside the cell.
    while (dateEnd < end && *dateEnd != ',' && *dateEnd != ';')
        ++dateEnd;
    if (dateEnd == end)
        return false;
    const char separator = *dateEnd;
    const char *from = dateEnd + 1;
    const char *timeEnd = static_cast<const char *>(std::memchr(from, separator, std::size_t(end - from)));
    // A line with date and time but no separator after the time is rejected.
    if (!timeEnd || !parseStamp(trimmed({begin, dateEnd}), trimmed({from, timeEnd})))
        return false;
    // At least one cell is always pushed; a trailing separator adds a final empty cell, so
    // "d;t;1;2;" gives "1", "2", "".
    for (from = timeEnd + 1;;) {
        const char *cellEnd =
            static_cast<const char *>(std::memchr(from, separator, std::size_t(end - from)));
        valueCells.push_back(trimmed({from, cellEnd ? cellEnd : end}));
        if (!cellEnd)
            break;
        from = cellEnd + 1;
    }
    return true;
}

bool LogRow::parseStamp(Cell date, Cell time)
{
    const int dateLength = int(date.end - date.begin);
    // Longer dates would overflow the 16-byte lastDate in the memcpy below.
    if (dateLength <= 0 || dateLength > int(sizeof lastDate))
        return false;
    // A bad date never enters the cache, because the cache is written only after the date is
    // valid.
    if (dateLength != lastDateLength || std::memcmp(lastDate, date.begin, std::size_t(dateLength)) != 0) {
        int ymd[3];
        if (!threeNumbers(date, ymd))
            return false;
        const QDate day(ymd[0], ymd[1], ymd[2]);
        if (!day.isValid())
            return false;
        std::memcpy(lastDate, date.begin, std::size_t(dateLength));
        lastDateLength = dateLength;
        // Days since 1970-01-01, taken as a difference of Julian day numbers.
        lastDay = day.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    }
    int hms[3];
    // Hours above 23 and a leap second of 60 are rejected.
    if (!threeNumbers(time, hms) || hms[0] > 23 || hms[1] > 59 || hms[2] > 59)
        return false;
    // 1970:01:02 09:05:03 gives 1*86400 + 32400 + 300 + 3 = 119103.
    stamp = lastDay * 86400 + hms[0] * 3600 + hms[1] * 60 + hms[2];
    return true;
}

// Digits as a whole number and a power of ten: exact enough for what is plotted, and many times faster
// than a locale-aware conversion over millions of cells.
double LogRow::number(Cell cell)
{
    const char *p = cell.begin;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool negative = p < cell.end && *p == '-';
    if (p < cell.end && (*p == '-' || *p == '+'))
        ++p;
    quint64 mantissa = 0;
    int exponent = 0;
    int digits = 0;
    bool point = false;
    // The first '.' or ',' is the decimal point; a second one ends the loop and then fails the end
    // check. "12.5" gives mantissa 125 and exponent -1, so 125 / 10 = 12.5.
    for (; p < cell.end; ++p) {
        if (*p >= '0' && *p <= '9') {
            // Below 10^18, one more digit still fits in 64 bits; later digits are dropped and only
            // shift the exponent when they come before the point.
            if (mantissa < 1000000000000000000ULL) {
                mantissa = mantissa * 10 + quint64(*p - '0');
                exponent -= point ? 1 : 0;
            } else {
                exponent += point ? 0 : 1; // digits beyond what a double holds
            }
            ++digits;
        } else if ((*p == '.' || *p == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digits and reads as NaN.
    if (digits == 0)
        return nan;
    if (p < cell.end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < cell.end && *p == '-';
        if (p < cell.end && (*p == '-' || *p == '+'))
            ++p;
        int e = 0;
        const char *first = p;
        // The cap keeps e from overflowing int; any exponent digits left over then fail the end
        // check.
        for (; p < cell.end && *p >= '0' && *p <= '9' && e < 10000; ++p)
            e = e * 10 + (*p - '0');
        if (p == first)
            return nan;
        exponent += negativeExponent ? -e : e;
    }
    // Anything trailing, such as a unit in "5V" or an inner blank, makes NaN. "1.5e3" gives 15
    // with exponent 2, which is 1500.
    if (p != cell.end)
        return nan;
    // Dividing by an exact power of ten rounds once, so "0.1" reads as 0.1.
    const double v =
        exponent < 0 ? double(mantissa) / powerOfTen(-exponent) : double(mantissa) * powerOfTen(exponent);
    return negative ? -v : v;
}
