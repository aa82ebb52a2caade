#pragma once
// What the logbook view shows for an entry's stored texts, in the current language: the logbook keeps
// names and values as they were recorded (register map names, codes, fixed English words, so that its
// export reads the same in every language), and the view turns them into what a person reads: a value's
// name as the form titles it, a code with its meaning, the fixed words translated. Main thread.
#include <QString>

namespace LogbookText {

// The "what" of an entry.
QString what(const QString &stored);
// An old or new value of an entry about `what`.
QString value(const QString &what, const QString &stored);

} // namespace LogbookText
