#pragma once
// Start-up settings of the simulator, from a key=value file and/or command-line options. The option
// `--name value` (or `--name=value`) and the file line `name=value` set the same thing. Plain data,
// built once in main() before any I/O starts.
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SimConfig
{
    enum class Transport
    {
        None,
        Tcp,
        Rtu
    };
    Transport transport = Transport::None;
    QString host;       // TCP
    int port = 0;       // TCP; 0 lets the system choose (printed on the ready line)
    QString serialPath; // RTU

    int unit = 18;
    QString guiPassword = "ONXGUI";
    std::array<QString, 6> levelPasswords{"LEVEL0", "LEVEL1", "LEVEL2", "LEVEL3", "LEVEL4", "LEVEL5"};

    int firmware = 404;
    int build = 7;
    int hardware = 1;
    double serialNumber = 1234567;
    quint32 boardSerial = 305419896;
    int availableModels = 11112;
    double additionalModels = 101221;
    bool modelLocked = false;
    int unitCode = 2;
    int reference = 1;

    double boostSeconds = 300;
    // Short enough for the flag to reach a poll within the 3 s the tool waits for its verdict.
    double calibrationSeconds = 1;
    bool calibrationFails = false;
    int lateMs = 500;
    bool pace = false;

    QString controlPath;
    QString writeLogPath; // empty: standard output
    QStringList faults;   // switched on at start

    // A fleet: this many devices, each with its own transport, serial and readings (see member()).
    int count = 1;
    // Shifts the drift of the readings, so that the devices of a fleet read differently.
    double driftOffsetSeconds = 0;

    // --help / -h or --version: print and exit instead of running.
    enum class Request
    {
        Run,
        Help,
        Version
    };
    Request request = Request::Run;

    // Throws ConfigError with a message naming the bad option or line.
    static SimConfig fromArguments(const QStringList &args);
    void apply(const QString &key, const QString &value);
    void applyFile(const QString &path);
    static QString usage();
    // Device `index` of a fleet (0 is this one): TCP port + index (0 stays 0: the system chooses),
    // serial and board serial + index, control socket and write log with ".index" appended, readings
    // drifted apart. RTU serves one device per line, so a fleet is TCP only.
    SimConfig member(int index) const;
};
