#pragma once
// A label that takes new text only while the device link is open; otherwise it keeps what it shows.
// Starts empty. setText hides QLabel::setText: call it through this type (or connect to it). Main thread.
#include <QLabel>

class LinkStatus;

class NotificationLabel : public QLabel
{
    Q_OBJECT
public:
    // `unusedText` is accepted for the callers' convenience and never shown.
    explicit NotificationLabel(const LinkStatus *client, const QString &unusedText = {},
                               QWidget *parent = nullptr);

    void setText(const QString &text);

    const LinkStatus *const client;
};
