/*
 * Holds back user input bound for one widget tree while a wait lasts, then replays it. hold()
 * installs an application-wide event filter. While it is active, eventFilter() copies each mouse,
 * key, wheel or input-method event bound for the area, queues the copy with its receiver and
 * swallows the original. release() removes the filter and posts the copies in the order they
 * arrived. Receivers deleted in the meantime are skipped through their guarded pointers.
 */
#include "HeldInput.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

// A copy of a user-input event, or none for other events.
std::unique_ptr<QEvent> copyOfInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return std::make_unique<QMouseEvent>(static_cast<const QMouseEvent &>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return std::make_unique<QKeyEvent>(static_cast<const QKeyEvent &>(event));
    case QEvent::Wheel:
        return std::make_unique<QWheelEvent>(static_cast<const QWheelEvent &>(event));
    case QEvent::InputMethod:
        return std::make_unique<QInputMethodEvent>(static_cast<const QInputMethodEvent &>(event));
    default:
        return nullptr;
    }
}

} // namespace

HeldInput::HeldInput(QWidget &heldArea, QObject *parent) : QObject(parent), area(heldArea) {}

HeldInput::~HeldInput()
{
    if (active)
        QCoreApplication::instance()->removeEventFilter(this);
}

void HeldInput::hold()
{
    if (active)
        return;
    active = true;
    // Filtering at the application level sees the events of every child widget, which a filter on
    // the area itself would not.
    QCoreApplication::instance()->installEventFilter(this);
}

void HeldInput::release()
{
    if (!active)
        return;
    active = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // std::exchange empties the queue before the posting starts, so the next hold begins with
    // nothing queued.
    for (auto &[receiver, event] : std::exchange(held, {}))
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

bool HeldInput::inArea(QObject *watched) const
{
    QWidget *widget = qobject_cast<QWidget *>(watched);
    // The area itself or any widget inside it; non-widget objects never match.
    return widget && (widget == &area || area.isAncestorOf(widget));
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!active || !inArea(watched))
        return false;
    std::unique_ptr<QEvent> copy = copyOfInput(*event);
    if (!copy)
        return false;
    held.emplace_back(watched, std::move(copy));
    // Returning true drops the original event, so only the copy is delivered, after release.
    return true;
}
