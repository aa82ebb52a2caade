/*
 * Passes text on to QLabel only when the link object is non-null and reports itself connected;
 * otherwise the text is dropped.
 */
#include "NotificationLabel.h"

#include "catalogue/LinkStatus.h"

NotificationLabel::NotificationLabel(const LinkStatus *linkStatus, const QString &, QWidget *parent)
    : QLabel(parent), client(linkStatus)
{
}

void NotificationLabel::setText(const QString &text)
{
    if (client && client->isConnected())
        QLabel::setText(text);
}
