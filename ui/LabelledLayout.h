#pragma once
// Layout pieces shared by the titled editors (DropDownLabel, LineLabel). Main thread.
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class InfoLabel;

// The title alone, or the title with the information icon aligned right.
QHBoxLayout *title_row(QLabel *title, InfoLabel *info);

// The plain look: `owner` holds a vertical box of the title row above the editor, with slim top and bottom
// margins so that a column of such fields fits a laptop screen. Returns the box.
QVBoxLayout *lay_out_plain(QWidget *owner, QLabel *title, InfoLabel *info, QWidget *editor);

// The framed look: `owner` holds a thin grey group box whose grid has the title row above the editor.
// Returns the grid so the caller can tighten it further.
QGridLayout *lay_out_framed(QWidget *owner, QLabel *title, InfoLabel *info, QWidget *editor);
