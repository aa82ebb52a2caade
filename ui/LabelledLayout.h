#pragma once
// Layout pieces shared by the titled editors (DropDownLabel, LineLabel). Main thread.
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;
class InfoLabel;

// The title alone, or the title with the information icon aligned right.
QHBoxLayout *title_row(QLabel *title, InfoLabel *info);

// The framed look: `owner` holds a thin grey group box whose grid has the title row above the editor.
// Returns the grid so the caller can tighten it further.
QGridLayout *lay_out_framed(QWidget *owner, QLabel *title, InfoLabel *info, QWidget *editor);
