#pragma once
// The values panel: one row of name, value and unit per measured value (Defines::outputValues), with
// temperature and pressure set apart below an empty row in the accent colour. Main thread.
#include <QList>
#include <QWidget>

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

    QList<QLabel *> dataLabels;
    QList<QLabel *> valuesLabels;
    QList<QLabel *> unitsLabels;

private:
    void geometry();
    void appearance();
};
