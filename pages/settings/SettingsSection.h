#pragma once
// The framed look of the Settings page's blocks: a group box with a thin white border and its title on
// the border, in the shared font, filling its owner. Main thread.
class QGroupBox;
class QWidget;

QGroupBox *settings_section(QWidget *owner);
