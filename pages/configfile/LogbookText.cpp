/*
 * Turns an entry's stored texts into what the view shows in the current language. A stored text
 * that is one of the recorder's fixed words is mapped through a static table to its catalogue key
 * and translated. Otherwise a "what" goes to ConfigFields for its shown name. A value that parses
 * as a number, for a "what" ConfigFields finds, goes through ConfigFields::shownValue. Anything
 * else is shown as stored.
 */
#include "LogbookText.h"

#include "catalogue/Language.h"
#include "config/ConfigFields.h"

#include <QHash>

namespace {

// The fixed words the recorder writes, and their catalogue keys.
const QHash<QString, QString> &fixedWords()
{
    // Built once, on the first call, and shared by every later lookup.
    static const QHash<QString, QString> words{
        {"Access level", "LogbookAccessLevel"},
        {"Configuration", "LogbookConfiguration"},
        {"Configuration read-back", "LogbookReadBack"},
        {"Access lock", "LogbookAccessLock"},
        {"4-20 mA calibration codes", "LogbookCalibrationCodes"},
        {"4-20 mA test", "LogbookAnalogTest"},
        {"4-20 mA test found on", "LogbookAnalogTestFound"},
        {"Device clock", "LogbookDeviceClock"},
        {"Sensor boost", "LogbookSensorBoost"},
        {"CO2 zero", "LogbookCO2Zero"},
        {"CO2 span", "LogbookCO2Span"},
        {"CH4 zero", "LogbookCH4Zero"},
        {"CH4 span", "LogbookCH4Span"},
        {"Validation output", "LogbookValidationOutput"},
        {"Validation run", "LogbookValidationRun"},
        {"passed", "LogbookPassed"},
        {"failed", "LogbookFailed"},
        {"on", "LogbookOn"},
        {"off", "LogbookOff"},
        {"completed", "LogbookCompleted"},
        {"stopped", "LogbookStopped"},
        {"verified", "LogbookVerified"},
        {"not verified", "LogbookNotVerified"},
        {"no value changed", "LogbookNoValueChanged"},
        {"sent", "LogbookSent"},
        {"unlocked", "LogbookUnlocked"},
        {"relocked", "LogbookRelocked"},
    };
    return words;
}

QString fixedWord(const QString &stored)
{
    const auto key = fixedWords().constFind(stored);
    // An unknown word gives an empty string, which both callers take as "not a fixed word". A
    // fixed word whose translation is empty falls through the same way.
    return key == fixedWords().constEnd() ? QString() : Language::instance().translate(*key);
}

} // namespace

namespace LogbookText {

QString what(const QString &stored)
{
    const QString word = fixedWord(stored);
    return word.isEmpty() ? ConfigFields::shownName(stored) : word;
}

QString value(const QString &what, const QString &stored)
{
    bool number = false;
    const double code = stored.toDouble(&number);
    // Example: "3" for a field ConfigFields finds is shown through shownValue with code 3.0. "on"
    // does not parse as a number and becomes the translation of LogbookOn. "abc" for an unknown
    // field is returned unchanged.
    if (number && ConfigFields::find(what))
        return ConfigFields::shownValue(what, code, 0);
    const QString word = fixedWord(stored);
    return word.isEmpty() ? stored : word;
}

} // namespace LogbookText
