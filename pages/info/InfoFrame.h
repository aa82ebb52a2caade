#pragma once
// A column of fixed description lines read from the catalogue: with desc 0 the ten lines on the
// reported values, with desc 1 the five lines on standards. Main thread.
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

class InfoFrame : public QWidget
{
    Q_OBJECT
public:
    explicit InfoFrame(int desc, QWidget *parent = nullptr);

    void update_text();

    static const QStringList description_output;
    static const QStringList description_standards;

    const int desc;
    QList<QLabel *> descLabels;

private:
    const QStringList &keys() const;
    void geometry();
    void appearance();
};
