#include "MyQComboBox.h"

#include <QWheelEvent>

void MyQComboBox::wheelEvent(QWheelEvent *event)
{
    // Passed on to the parent, so the page around it still scrolls.
    event->ignore();
}
