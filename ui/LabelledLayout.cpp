/*
 * Builds the two layouts of the titled editors: a plain vertical box or a thin grey frame, each
 * with the title row above the editor.
 */
#include "LabelledLayout.h"

#include "InfoLabel.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString frameStyle =
    QStringLiteral(
        "QLabel { font-size: 8pt;} QGroupBox { border: 0.5px solid grey; border-radius: 0px; margin-top: "
        "0px; margin-bottom: 0px; padding-top: 6px;padding-bottom: 6px }") +
    Defines::groupTitleStyle;
}

QHBoxLayout *title_row(QLabel *title, InfoLabel *info)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title);
    if (info)
        row->addWidget(info, 0, Qt::AlignRight);
    return row;
}

QVBoxLayout *lay_out_plain(QWidget *owner, QLabel *title, InfoLabel *info, QWidget *editor)
{
    auto *box = new QVBoxLayout(owner);
    // Side margins of 9 and 1 pixel above and below.
    box->setContentsMargins(9, 1, 9, 1);
    box->addLayout(title_row(title, info));
    box->addWidget(editor);
    return box;
}

QGridLayout *lay_out_framed(QWidget *owner, QLabel *title, InfoLabel *info, QWidget *editor)
{
    auto *frame = new QGroupBox(QString(), owner);
    frame->setStyleSheet(frameStyle);
    auto *grid = new QGridLayout(frame);
    grid->addLayout(title_row(title, info), 0, 0);
    grid->addWidget(editor, 1, 0);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(5, 0, 5, 0);
    // The owner's own layout is only this box around the frame; the grid inside is what is
    // returned.
    auto *outer = new QHBoxLayout(owner);
    outer->addWidget(frame);
    return grid;
}
