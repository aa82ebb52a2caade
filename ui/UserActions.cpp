/*
 * Calls the handler on mouse presses, double clicks and non-repeated key presses, and never
 * consumes the event.
 */
#include "UserActions.h"

#include <QEvent>
#include <QKeyEvent>

UserActions::UserActions(std::function<void()> handler, QObject *parent)
    : QObject(parent), onAction(std::move(handler))
{
}

bool UserActions::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        onAction();
        break;
    case QEvent::KeyPress:
        // Auto-repeats of a held key are skipped, so holding a key down counts as one action.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            onAction();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
