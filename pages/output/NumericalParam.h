#pragma once
// The device-information panel: one row of name and value per parameter (Defines::outputParams).
// Main thread.
#include <QList>
#include <QWidget>

class QLabel;
class Record;

class NumericalParam : public QWidget
{
    Q_OBJECT
public:
    explicit NumericalParam(QWidget *parent = nullptr);

    // Value labels of the keys present in `param`; the others keep their text.
    void showParameters(const Record &param);
    void update_text();

    QList<QLabel *> paramLabels;
    QList<QLabel *> valuesLabels;

private:
    void geometry();
    void appearance();

    QList<QLabel *> spacerLabels;
};
