// Round trip of a 100-register input read against onx-sim on TCP loopback (and over a socat pty pair
// when socat is installed). Starts the simulator beside this executable; prints median, 99th
// percentile and mean in milliseconds. Usage: sim_read_bench [reads]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <modbus.h>
#include <vector>

namespace {

// Starts onx-sim from this executable's directory and reads its output line by line until one
// begins with "ready ". Returns that trimmed line, or an empty string once 5 s pass without output
// or the process ends.
QString startSim(QProcess &sim, const QStringList &args)
{
    sim.start(QCoreApplication::applicationDirPath() + "/onx-sim", args);
    while (sim.waitForReadyRead(5000)) {
        while (sim.canReadLine()) {
            const QString line = QString::fromUtf8(sim.readLine()).trimmed();
            if (line.startsWith("ready "))
                return line;
        }
    }
    return {};
}

// Connects as unit 18 and times `reads` reads of input registers 0 to 99. At the first failed read
// it prints the error and returns without any figures.
void measure(const char *label, modbus_t *ctx, int reads)
{
    modbus_set_slave(ctx, 18);
    if (modbus_connect(ctx) != 0) {
        std::printf("%s: cannot connect: %s\n", label, modbus_strerror(errno));
        return;
    }
    std::vector<std::uint16_t> regs(100);
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(reads));
    for (int i = 0; i < reads; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (modbus_read_input_registers(ctx, 0, 100, regs.data()) != 100) {
            std::printf("%s: read failed: %s\n", label, modbus_strerror(errno));
            return;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // Sorting lets the percentiles be plain indexes: for 2000 reads the median is ms[1000] and p99
    // is ms[1980]; for a single read both are ms[0].
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%s: %d reads of 100 input registers: median %.3f ms, p99 %.3f ms, mean %.3f ms\n", label,
                reads, ms[ms.size() / 2], ms[ms.size() * 99 / 100], sum / double(ms.size()));
    modbus_close(ctx);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // At least one read, so `ms` is never empty when it is indexed; a non-numeric argument becomes
    // 1.
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    QProcess tcpSim;
    const QString ready = startSim(tcpSim, {"--tcp", "127.0.0.1:0", "--write-log", "/dev/null"});
    const int port = ready.section(':', 1).section(' ', 0, 0).toInt();
    if (port <= 0) {
        std::printf("onx-sim did not start\n");
        return 1;
    }
    modbus_t *tcp = modbus_new_tcp("127.0.0.1", port);
    measure("TCP loopback", tcp, reads);
    modbus_free(tcp);
    tcpSim.terminate();
    tcpSim.waitForFinished();

    // Without socat only the TCP figures are printed, and the run still succeeds.
    if (QStandardPaths::findExecutable("socat").isEmpty())
        return 0;
    QTemporaryDir dir;
    QProcess socat;
    // socat joins two ptys and links them as a and b; the simulator serves a and the client opens
    // b.
    socat.start("socat",
                {"pty,raw,echo=0,link=" + dir.filePath("a"), "pty,raw,echo=0,link=" + dir.filePath("b")});
    // Polls every 10 ms with no time limit until both links exist.
    while (!QFileInfo::exists(dir.filePath("a")) || !QFileInfo::exists(dir.filePath("b")))
        QThread::msleep(10);
    QProcess rtuSim;
    if (!startSim(rtuSim, {"--rtu", dir.filePath("a"), "--write-log", "/dev/null"}).isEmpty()) {
        // 19200 baud, no parity, 8 data bits, 1 stop bit.
        modbus_t *rtu = modbus_new_rtu(dir.filePath("b").toLocal8Bit().constData(), 19200, 'N', 8, 1);
        measure("RTU over a pty pair", rtu, reads);
        modbus_free(rtu);
    }
    // Both processes are stopped whether or not the simulator started.
    rtuSim.terminate();
    rtuSim.waitForFinished();
    socat.terminate();
    socat.waitForFinished();
    return 0;
}
