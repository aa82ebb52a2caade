#pragma once
// Texts of numbers as they appear in records and log cells. Pure functions, any thread.
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace NumberText {

// The shortest decimal text that reads back as the same double, always with a point or an exponent:
// 12.699999809265137, -1.0, 1e-05, 1e+16, nan, inf.
QString shortest(double value);

// `value` rounded to `decimals` places, nearest with ties to even decided on the exact binary value
// (0.125 to 2 places gives 0.12); not-finite values come back unchanged.
double rounded(double value, int decimals);

// General notation with at most 6 significant digits and no trailing zeros or point: 15, 14.696, 1e-05.
QString general6(double value);
// The same with at most 12 digits: a setting's value as the logbook keeps it and the configuration shows
// it, every register value in full without the noise of its float form.
QString general12(double value);

// A number as a user types it, with a decimal point or a decimal comma ("2,5" and "2.5" alike, in every
// language); nothing for any other text.
std::optional<double> fromUserText(const QString &text);

// A log cell of a record value: reals as shortest(), whole numbers in decimal, texts unchanged.
QString cell(const std::variant<double, qint64, QString> &value);

} // namespace NumberText
