#pragma once
// Filling the markers %1 … %9 of a catalogue text in one pass: a value that itself holds "%2" stays as
// it is, and the count of markers is checked against the count of values, so that a translation that
// lost or gained a marker is found instead of showing a stray "%2". Pure functions, any thread.
#include <QString>
#include <QStringList>

namespace Placeholders {

// The highest marker number in `text` (0 for none); a "%" before anything but 1 … 9 is no marker.
int count(const QString &text);

struct Filled
{
    QString text;
    // False when the text's markers do not match the values one to one; what could be filled is.
    bool complete = true;
};

// `text` with %n replaced by values[n - 1]; a marker without a value stays as it stands.
Filled fill(const QString &text, const QStringList &values);

} // namespace Placeholders
