#pragma once
// The 4-20 mA output block of the configuration form: which measured value drives the output, and
// whether its range is the device's default or the two bound fields. Its drop-downs enable the form's
// Apply through this block (their controller); the bound fields belong to the form directly. The bound
// fields start hidden and disabled; "Manual" picked with the mouse enables them, "Default" disables them.
// Main thread.
#include "ui/FormController.h"

#include <QList>
#include <QWidget>

class DropDownLabel;
class Language;
class LineLabel;

class AnalogOutput : public QWidget, public FormController
{
    Q_OBJECT
public:
    // `form` is the configuration form: Qt parent and controller.
    explicit AnalogOutput(QWidget *form);

    // Register code of each entry of Defines::analogOutputValues, in display order.
    static const QList<int> codes;

    // The register code of the selected parameter.
    int selectedCode() const;
    // Shows the bound fields unless the range is on its first entry ("Default").
    void showBoundsForRange();
    void update_text();

    // Its drop-downs have no fields of their own to type in.
    void fieldEdited() override {}
    // Reaches the form, and "Default" / "Manual" in the range drop-down disable / enable the bound fields.
    void entryPicked(const QString &title, const QString &entry) override;

    FormController *const controller;
    Language &langua;
    DropDownLabel *analogOutputDropDown = nullptr;
    DropDownLabel *analogCheckDropDown = nullptr;
    LineLabel *analogMin = nullptr;
    LineLabel *analogMax = nullptr;

private:
    void geometry(QWidget *form);
    void control();
    void appearance();
};
