/*
 * Turns doubles into the texts of records and logs with std::to_chars, so the output does not
 * depend on the locale. shortest splits the shortest round-trip scientific form into digits and a
 * point position, then lays them out positionally or with an exponent; rounded prints exactly in
 * fixed notation and reads the text back.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace NumberText {

namespace {

// Decimal digits and point position of the shortest round-trip form: value = 0.DIGITS x 10^pointPos.
struct ShortestDigits
{
    std::string digits;
    int pointPos = 0;
};

ShortestDigits shortestDigits(double magnitude)
{
    char buf[64];
    // Without a precision, to_chars writes the shortest round-trip form: 12.5 gives "1.25e+01",
    // hence digits "125" and pointPos 2.
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    ShortestDigits out;
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            out.digits += sci[i];
    out.pointPos = std::stoi(sci.substr(ePos + 1)) + 1;
    return out;
}

std::string exponential(const ShortestDigits &d)
{
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1)
        s += '.' + d.digits.substr(1);
    const int exp = d.pointPos - 1;
    std::string expText = std::to_string(std::abs(exp));
    // The exponent is padded to two digits, so 1e-5 is written "1e-05".
    if (expText.size() < 2)
        expText.insert(0, 1, '0');
    return s + 'e' + (exp < 0 ? '-' : '+') + expText;
}

std::string positional(const ShortestDigits &d)
{
    const int n = static_cast<int>(d.digits.size());
    // 0.0001 has digits "1" and pointPos -3, giving "0." plus three zeros plus "1".
    if (d.pointPos <= 0)
        return "0." + std::string(static_cast<std::size_t>(-d.pointPos), '0') + d.digits;
    // 1e15 has pointPos 16 and one digit, giving "1", fifteen zeros and ".0".
    if (d.pointPos >= n)
        return d.digits + std::string(static_cast<std::size_t>(d.pointPos - n), '0') + ".0";
    return d.digits.substr(0, static_cast<std::size_t>(d.pointPos)) + '.' +
           d.digits.substr(static_cast<std::size_t>(d.pointPos));
}

} // namespace

QString shortest(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    const QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
    if (std::isinf(value))
        return sign + QStringLiteral("inf");
    if (value == 0.0)
        return sign + QStringLiteral("0.0");
    const ShortestDigits d = shortestDigits(std::fabs(value));
    // Same switch-over points as the usual round-trip repr: plain notation from 1e-4 up to 1e16.
    const bool useExponent = d.pointPos < -3 || d.pointPos > 16;
    return sign + QString::fromStdString(useExponent ? exponential(d) : positional(d));
}

double rounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // The fixed-point text is exact, so the tie is decided on the stored value, not on a product.
    char buf[512]; // the largest finite double written out in full, with its decimals
    // Fixed printing rounds from the exact binary value: 0.125 is exact, so the tie goes to even
    // and gives "0.12".
    const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (printed.ec != std::errc())
        return value;
    double result = value;
    // When parsing fails, result keeps the unrounded value.
    std::from_chars(buf, printed.ptr, result);
    return result;
}

namespace {

QString general(double value, int digits)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits).ptr;
    return QString::fromLatin1(buf, int(end - buf));
}

} // namespace

QString general6(double value)
{
    return general(value, 6);
}

QString general12(double value)
{
    return general(value, 12);
}

QString cell(const std::variant<double, qint64, QString> &value)
{
    // Dispatches on the held alternative: double, then qint64, otherwise the text as it stands.
    if (const double *d = std::get_if<double>(&value))
        return shortest(*d);
    if (const qint64 *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    return std::get<QString>(value);
}

std::optional<double> fromUserText(const QString &text)
{
    bool ok = false;
    // Commas become points before trimming: " 2,5 " gives 2.5, while "1,000.5" turns into
    // "1.000.5" and gives nothing.
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace NumberText
