/*
 * The area, parented to the page, takes over the body and resizes it to fill the visible space.
 */
#include "ScrolledBody.h"

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

QScrollArea *scrolled_body(QWidget *body, QWidget *page)
{
    auto *area = new QScrollArea(page);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    return area;
}
