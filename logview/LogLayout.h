#pragma once
// What the columns of a log or report file are, told by the number of cells of its data rows: the
// ordinary log (16 values and 11 parameters), the validation report (7 values and the same
// parameters) or the raw-sensor companion file (17 raw values). Constant; any thread.
#include <QString>
#include <QStringList>

class LogLayout
{
public:
    enum class Kind
    {
        Unknown,
        Ordinary,
        Validation,
        Raw
    };

    // `cells` counts every cell of a data row, date and time included.
    static LogLayout forCellCount(int cells);

    Kind kind() const { return fileKind; }
    bool isKnown() const { return fileKind != Kind::Unknown; }
    // The columns after date and time.
    const QStringList &keys() const { return columnKeys; }
    // Column holding the unit system (1..4), or -1.
    int unitColumn() const { return unitCell; }
    // Unit of a column under a unit system; empty for a value without one.
    QString unitOf(int column, int unitSystem) const;
    // Factor from the logged number to the unit above: the device logs pressure in hundredths of mbar.
    double scaleOf(int column, int unitSystem) const;

private:
    Kind fileKind = Kind::Unknown;
    QStringList columnKeys;
    int unitCell = -1;
};
