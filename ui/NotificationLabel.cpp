#include "NotificationLabel.h"

#include "catalogue/LinkStatus.h"

NotificationLabel::NotificationLabel(const LinkStatus *client, const QString &, QWidget *parent)
    : QLabel(parent), client(client)
{
}

void NotificationLabel::setText(const QString &text)
{
    if (client && client->isConnected())
        QLabel::setText(text);
}
