#pragma once
// What the labelled widgets report to the page they sit in, so that they stay independent of the pages:
// the configuration form enables its Apply button on user edits, and the 4-20 mA output block switches
// its bound fields on its range drop-down. Only user actions are reported, never changes by program.
// Main thread.
#include <QString>

class FormController
{
public:
    virtual ~FormController() = default;

    // The user typed in one of the controller's fields.
    virtual void fieldEdited() = 0;
    // The user picked `entry` in the controller's drop-down or radio group titled `title` (both as shown).
    virtual void entryPicked(const QString &title, const QString &entry) = 0;
};
