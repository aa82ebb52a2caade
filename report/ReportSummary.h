#pragma once
// What the analysis of a report or log file found: one line per value column, the files it read with
// their SHA-256, the device's parameter cells of the last row, and the verdict with its reasons.
// Plain values; copied freely between threads.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

enum class Verdict
{
    Pass,
    Fail,
    Invalid,
    NotAssessed // a sound run, but no reference gas to compare with
};

// Why a run cannot be judged; each one makes the verdict Invalid.
enum class InvalidReason
{
    Unreadable,       // a file of the family could not be opened
    NoRows,           // not a single data row in the chosen time span
    NaNValues,        // a value cell is "nan" or not a number
    MalformedRows,    // a row with the wrong number of cells or an unreadable date or time
    StaleGaps,        // missing rows against the nominal interval: over 10 %, or one hole over 10 minutes
    TooFewRows,       // fewer rows than the run should have written
    SeveralDevices,   // the serial number column changes within the run
    ReferenceMissing, // a reference was entered for a value the file does not hold
    TimeNotRising,    // a time stamp goes back, or repeats in over 10 % of the rows
    TooShort,         // fewer rows than a certificate needs
    SettingsChanged,  // the unit system or the reference conditions change within the rows
    RunIncomplete,    // the run did not reach its end
    NothingExpected,  // the run's timeline leaves no row to expect
    TimelineUnknown,  // a run's timeline was not recorded, so its rows cannot be checked
    Cancelled         // the analysis was stopped before the end of the files
};

struct Reference
{
    QString key; // a value column key: "Hs", "WIs", "Density", "CO2", ...
    double value = 0;
    double tolerance = 0; // absolute, in the value's unit
};

struct ValueSummary
{
    QString key;
    int count = 0;
    double mean = 0;
    double standardDeviation = 0; // sample deviation (n - 1); 0 for a single row
    double min = 0;
    double max = 0;
    double driftPerHour = 0; // least-squares slope against time, value units per hour
    bool hasReference = false;
    Reference reference;
    int decimals = 0;          // most decimals a cell of the column is logged with
    int comparedDecimals = 0;  // those of the comparison: the column's, or the reference's if more
    int referenceDecimals = 0; // those the reference and its tolerance were entered with
    double deviation = 0;      // mean - reference value
    bool pass = false;         // |deviation| <= tolerance, both rounded to the decimals compared
};

struct FileDigest
{
    QString path;
    QByteArray sha256; // lower-case hexadecimal, as sha256sum prints it
};

struct ReportSummary
{
    QList<FileDigest> files;
    QList<ValueSummary> values;     // in column order
    QMap<QString, QString> params;  // parameter cells of the last row, by parameter key
    bool validationColumns = false; // the file holds the validation value columns
    QDateTime first;                // time stamps of the first and last row (date and time column)
    QDateTime last;
    int rows = 0;
    int expectedRows = 0;    // of a run, from its timeline; 0: not a run
    int intervalSeconds = 1; // the file's nominal interval (its logging granularity)
    int missingRows = 0;     // rows the gaps in the time column stand for
    int longestHoleSeconds = 0;
    int repeatedRows = 0; // rows stamped with the second of the row before (a late pass)
    int backwardRows = 0; // rows stamped before the latest row
    int nanRows = 0;
    int malformedRows = 0;
    QList<InvalidReason> reasons;
    Verdict verdict = Verdict::Invalid;
};
