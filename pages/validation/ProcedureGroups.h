#pragma once
// The two titled groups every procedure of the Validation tab shows side by side: a check list the user
// ticks before starting, and the procedure's information lines. All texts are catalogue keys, re-read on
// a language change; an empty key is an empty line and stays empty. Main thread.
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

class ProcedureGroups
{
public:
    struct Keys
    {
        QString checkListTitle;
        QStringList textCheckBox;
        QString infoTitle;
        QStringList infoBox;
    };

    // The groups are children of `parent`; the caller places them.
    ProcedureGroups(const Keys &keys, QWidget *parent);

    bool allTicked() const;
    void update_text();

    // The look of the tab's frames and groups.
    static const QString groupStyle;
    static const QString checkBoxStyle;
    static const QString smallLabelStyle;
    // A titled frame in the tab's look.
    static QGroupBox *framed(QWidget *parent);

    const Keys keys;
    QGroupBox *checkListGroup = nullptr;
    QGroupBox *infoGroup = nullptr;
    QVBoxLayout *checkListLayout = nullptr; // the check boxes, one per line
    QList<QCheckBox *> checkBoxes;
    QList<QLabel *> infoLabels;
};
