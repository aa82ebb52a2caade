#pragma once
// Test helper: a socat pty pair with unique link names in a temporary folder. socat is stopped by its
// own PID when the pair is destroyed or restarted.
#include <QProcess>
#include <QTemporaryDir>

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool start();
    void stop();
    QString serverSide() const { return dir.filePath("server"); }
    QString clientSide() const { return dir.filePath("client"); }

private:
    QTemporaryDir dir;
    QProcess socat;
};
