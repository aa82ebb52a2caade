/*
 * Closes the held pages in order after disconnecting the client, skipping any already destroyed.
 */
#include "SiblingPages.h"

#include "device/Client.h"

void SiblingPages::set(QWidget *first, QWidget *second, QWidget *third, QWidget *fourth)
{
    pages = {first, second, third, fourth};
}

void SiblingPages::closeAll(Client &client)
{
    client.disconnect();
    for (const QPointer<QWidget> &page : pages)
        if (page)
            page->close();
}
