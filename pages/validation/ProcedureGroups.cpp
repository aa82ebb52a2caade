/*
 * Builds a procedure's check-list and information groups from its Keys and keeps their texts in
 * step with the catalogue. The constructor makes one styled check box per check-list key and one
 * word-wrapped label per information key, then fills all texts once. update_text repeats that fill
 * on a language change, and allTicked is what a procedure's start consults.
 */
#include "ProcedureGroups.h"

#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"
#include "ui/SharedFont.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The group title rules of Defines are appended after this file's own rules.
const QString ProcedureGroups::groupStyle =
    QStringLiteral("QLabel { font-size: 11pt;} QGroupBox { border: 0.5px solid white; border-radius: 0px; "
                   "margin-top: 15px; "
                   "margin-bottom: 7px; padding: 0px}") +
    Defines::groupTitleStyle;
const QString ProcedureGroups::checkBoxStyle = QStringLiteral("QCheckBox{font-size: 9pt;}");
const QString ProcedureGroups::smallLabelStyle = QStringLiteral("QLabel{font-size: 9pt;}");

// Used for both groups here and for a procedure's outer frame.
QGroupBox *ProcedureGroups::framed(QWidget *parent)
{
    auto *group = new QGroupBox(parent);
    group->setStyleSheet(groupStyle);
    group->setFont(shared_font());
    return group;
}

ProcedureGroups::ProcedureGroups(const Keys &groupKeys, QWidget *parent) : keys(groupKeys)
{
    checkListGroup = framed(parent);
    checkListLayout = new QVBoxLayout(checkListGroup);
    // Widgets are counted from the key lists. update_text later indexes the keys by widget index,
    // so the counts must match.
    for (int i = 0; i < groupKeys.textCheckBox.size(); ++i) {
        auto *box = new QCheckBox(checkListGroup);
        box->setStyleSheet(checkBoxStyle);
        box->setFont(shared_font());
        checkListLayout->addWidget(box);
        checkBoxes << box;
    }

    // Both groups belong to `parent`, so Qt deletes them with it, not with this object.
    infoGroup = framed(parent);
    auto *infoLayout = new QVBoxLayout(infoGroup);
    for (int i = 0; i < groupKeys.infoBox.size(); ++i) {
        auto *line = new QLabel(infoGroup);
        line->setStyleSheet(smallLabelStyle);
        line->setFont(shared_font());
        line->setWordWrap(true);
        infoLayout->addWidget(line);
        infoLabels << line;
    }
    update_text();
}

bool ProcedureGroups::allTicked() const
{
    // An empty check list counts as all ticked.
    for (const QCheckBox *box : checkBoxes)
        if (!box->isChecked())
            return false;
    return true;
}

void ProcedureGroups::update_text()
{
    const Language &langua = Language::instance();
    checkListGroup->setTitle(langua.translate(keys.checkListTitle));
    infoGroup->setTitle(langua.translate(keys.infoTitle));
    for (int i = 0; i < checkBoxes.size(); ++i)
        checkBoxes.at(i)->setText(langua.translate(keys.textCheckBox.at(i)));
    // An empty key leaves its label blank, like the middle line of {"DurationZero", "",
    // "NoteCancelZero"}.
    for (int i = 0; i < infoLabels.size(); ++i)
        if (!keys.infoBox.at(i).isEmpty())
            infoLabels.at(i)->setText(langua.translate(keys.infoBox.at(i)));
}
