/*
 * Builds one word-wrapped label per catalogue key of its set and fills each with that key's
 * translation. desc 0 picks description_output, and any other value picks description_standards.
 * update_text can run again after a language change, refilling the same labels.
 */
#include "InfoFrame.h"

#include "catalogue/Language.h"
#include "ui/SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

// There is no eighth description line.
const QStringList InfoFrame::description_output{
    "OutputDescription1",  "OutputDescription2", "OutputDescription3", "OutputDescription4",
    "OutputDescription5",  "OutputDescription6", "OutputDescription7", "OutputDescription9",
    "OutputDescription10", "OutputDescription11"};

const QStringList InfoFrame::description_standards{"InfoStandards1", "InfoStandards2", "InfoStandards3",
                                                   "InfoStandards4", "InfoStandards5"};

InfoFrame::InfoFrame(int descriptionSet, QWidget *parent) : QWidget(parent), desc(descriptionSet)
{
    geometry();
    appearance();
}

const QStringList &InfoFrame::keys() const
{
    // Any desc other than 0 gives the standards lines.
    return desc == 0 ? description_output : description_standards;
}

void InfoFrame::geometry()
{
    // The label count is fixed here. update_text indexes the translations by label, so translate
    // must return one text per key.
    for (int i = 0; i < keys().size(); ++i)
        descLabels.append(new QLabel(this));
    update_text();
}

void InfoFrame::appearance()
{
    // The grid gets no parent here; it is owned once it is added to the box layout below.
    auto *grid = new QGridLayout;
    for (int i = 0; i < descLabels.size(); ++i) {
        QLabel *line = descLabels.at(i);
        line->setFont(shared_font());
        line->setWordWrap(true);
        // The group around the frame sets 20 pt for its labels; the lines stay small.
        line->setStyleSheet(QStringLiteral("QLabel{font-size: 9pt;}"));
        grid->addWidget(line, i, 0);
    }
    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
}

void InfoFrame::update_text()
{
    // The keys come from the same set used to create the labels, so texts and labels pair up by
    // index.
    const QStringList texts = Language::instance().translate(keys());
    for (int i = 0; i < descLabels.size(); ++i)
        descLabels.at(i)->setText(texts.at(i));
}
