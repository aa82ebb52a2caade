/*
 * Scans catalogue text for the markers %1 to %9: count keeps the highest number found, and fill
 * copies the text once, putting in each marker's value without scanning that value again.
 */
#include "Placeholders.h"

#include <QSet>

#include <algorithm>

namespace Placeholders {

namespace {

// The marker number at `i` ("%3" gives 3), or 0 when no marker starts there.
int markerAt(const QString &text, int i)
{
    if (text[i] != QLatin1Char('%') || i + 1 >= text.size())
        return 0;
    const int digit = text[i + 1].digitValue();
    // digitValue gives 0 for "0" and -1 for a non-digit, so "%0" and "%%" are no markers.
    return digit > 0 ? digit : 0;
}

} // namespace

int count(const QString &text)
{
    int highest = 0;
    for (int i = 0; i < text.size(); ++i)
        highest = std::max(highest, markerAt(text, i));
    return highest;
}

Filled fill(const QString &text, const QStringList &values)
{
    Filled out;
    QSet<int> seen;
    for (int i = 0; i < text.size(); ++i) {
        const int n = markerAt(text, i);
        if (n == 0) {
            out.text += text[i];
            continue;
        }
        seen.insert(n);
        out.text += n <= values.size() ? values[n - 1] : text.mid(i, 2);
        // Skips the marker's digit, so an inserted value is never scanned for markers.
        ++i;
    }
    // "%1 %3" with two values sees {1, 3}, two markers, but the highest is 3, so the result is
    // incomplete.
    out.complete = seen.size() == values.size() && count(text) == values.size();
    return out;
}

} // namespace Placeholders
