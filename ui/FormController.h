#pragma once
// What the labelled widgets need of the page they sit in, so that they stay independent of the pages:
// the configuration form enables its Apply button on user edits, and the analog output block (whose own
// controller is the form) owns the two bound fields of the "4-20mAOutputRange" rule. Main thread.
class LineLabel;

class FormController
{
public:
    virtual ~FormController() = default;

    // Enables (true) or disables the controller's Apply button.
    virtual void setAbleButton(bool enable) = 0;
    // True only for the device configuration form.
    virtual bool isConfigurationForm() const { return false; }
    // The controller's own controller (the form, for a block inside it), or none.
    virtual FormController *ownController() const { return nullptr; }
    // The lower and upper bound fields of the 4-20 mA range, or none.
    virtual LineLabel *analogMinField() const { return nullptr; }
    virtual LineLabel *analogMaxField() const { return nullptr; }
};
