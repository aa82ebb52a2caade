#pragma once
// Test helper: a mosquitto broker on a free loopback port, with persistence in a temporary folder so
// that a stop and a start keep the sessions and the messages queued for them; and mosquitto_sub as a
// subscriber with a persistent session. Both are stopped by their own PIDs.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class Broker
{
public:
    Broker();
    ~Broker();
    Broker(const Broker &) = delete;
    Broker &operator=(const Broker &) = delete;

    // Empty when mosquitto is not installed.
    static QString program();
    // Before start(): only this user, with this password, may connect (subscribers included).
    void requireLogin(const QString &user, const QString &password);
    bool start();
    void stop();
    int port() const { return listenPort; }

    // Subscribes to `topic` with QoS 1 under a fixed client id; lines are "topic payload".
    bool subscribe(const QString &topic);
    QStringList received();
    // The retained message of `topic`, or empty after a second.
    QString retained(const QString &topic) const;

private:
    void writeConfiguration();

    QTemporaryDir dir;
    int listenPort = 0;
    QProcess broker;
    QProcess subscriber;
    QStringList lines;
    QStringList credentials; // mosquitto_sub's options for them
};
