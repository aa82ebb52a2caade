#pragma once
// A combo box that the mouse wheel cannot change, so scrolling a page never alters a setting. Main thread.
#include <QComboBox>

class MyQComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
