#pragma once
// The values panel: one row of name, value and unit per measured value (Defines::outputValues), with
// temperature and pressure set apart in the accent colour, in a widget of their own (`apart`) that the
// page puts below the others, where they stay in view when the others scroll. The columns of both line
// up. Main thread.
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class Record;

class NumericalData : public QWidget
{
    Q_OBJECT
public:
    explicit NumericalData(QWidget *parent = nullptr);

    // Value labels of the keys present in `data`; the others keep their text.
    void showValues(const Record &data, int unitCode, bool boosting);
    // Every unit label for unit system `unitCode` (1..4).
    void showUnits(int unitCode);
    void update_text();
    // After a value label was given a text from outside.
    void alignColumns();

    QList<QLabel *> dataLabels;
    QList<QLabel *> valuesLabels;
    QList<QLabel *> unitsLabels;
    QWidget *apart = nullptr;

private:
    void geometry();
    void appearance();

    QGridLayout *grid = nullptr;
    QGridLayout *apartGrid = nullptr;
};
