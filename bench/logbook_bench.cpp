// What a long service logbook costs the GUI thread, offscreen, without a device: a logbook of N entries
// of the connected device (and as many of another device), the logbook view in its window as the
// Settings page has it, and the recorder that feeds it. Times, on the GUI thread, until the window has
// painted:
//   login   the login's logbook work (its entry, and the view's refresh) with the window closed, and open
//   open    showing the window after a login
//   apply   the five entries of an Apply of five changed values, window closed and open
// and prints the median and the worst of each over the rounds. Memory: the resident set before the view
// exists, after opening it, and after 1000 Applies with the window open.
// Usage: logbook_bench [entries=100000] [rounds=20]
#include "catalogue/Language.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "logbook/LogbookRecorder.h"
#include "pages/configfile/LogbookModel.h"
#include "pages/configfile/LogbookView.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

const QString Serial = QStringLiteral("7000001");

// Written in one transaction through a connection of its own: the logbook commits each entry alone,
// which would make filling it the longest part of the bench.
bool fill(const QString &path, int entries)
{
    bool good = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        good = db.open() && db.transaction();
        QSqlQuery q(db);
        good = good && q.prepare("INSERT INTO entries (at, serial, kind, what, old_value, new_value,"
                                 " acknowledged, detail) VALUES (?, ?, 'write', ?, ?, ?, 1, ?)");
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
        for (int n = 0; good && n < 2 * entries; ++n) {
            q.addBindValue(start.addSecs(n * 300).toString(Qt::ISODateWithMs));
            q.addBindValue(n % 2 ? QStringLiteral("7000002") : Serial);
            q.addBindValue(QStringLiteral("ModbusMovingAverageCount"));
            q.addBindValue(QString::number(n % 60));
            q.addBindValue(QString::number(n % 60 + 1));
            q.addBindValue(QStringLiteral("unlock acknowledged, payload acknowledged, relock acknowledged"));
            good = q.exec();
        }
        good = good && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return good;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Milliseconds until the work is done and every event it caused (layout, paint) handled.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %7.2f ms   worst %7.2f ms\n", what, ms[ms.size() / 2], ms.back());
}

// Each call changes the same five values from the call before.
ApplyDict fiveChanged()
{
    static int round = 0;
    ++round;
    ApplyDict d;
    d.unit = 1 + round % 4;
    d.reference_condition = 1 + round % 10;
    d.moving_avg_modbus = round % 2;
    d.moving_avg_number_modbus = round % 60;
    d.avg_granularity = 30 + round % 30;
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook.sqlite"));
    {
        Logbook schema(path);
    } // creates the tables
    if (!fill(path, entries)) {
        std::fprintf(stderr, "could not fill the logbook\n");
        return 1;
    }
    Logbook logbook(path);
    Client client(Language::instance());
    client.set_Onx_serial_number(Serial);
    LogbookRecorder recorder(client, logbook);
    const WriteOutcome good{true, true, true};
    recorder.configurationApplied(fiveChanged(), good); // what the device holds before the first Apply
    std::printf("%d entries of the device and %d of another; resident %.1f MiB before the view\n", entries,
                entries, residentMiB());

    QDialog window;
    auto *view = new LogbookView(logbook, client);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1000, 560);
    recorder.recorded = [view](const LogbookEntry &e) { view->add(e); };

    std::vector<double> loginClosed, loginOpen, open, applyClosed, applyOpen;
    for (int round = 0; round < rounds; ++round) {
        window.hide();
        loginClosed.push_back(timed([&] {
            recorder.recordLogin(5);
            view->refresh();
        }));
        applyClosed.push_back(timed([&] { recorder.configurationApplied(fiveChanged(), good); }));
        open.push_back(timed([&] { window.show(); }));
        applyOpen.push_back(timed([&] { recorder.configurationApplied(fiveChanged(), good); }));
        loginOpen.push_back(timed([&] {
            recorder.recordLogin(5);
            view->refresh();
        }));
    }
    report("login, window closed", loginClosed);
    report("login, window open", loginOpen);
    report("open the window", open);
    report("Apply of five values, window closed", applyClosed);
    report("Apply of five values, window open", applyOpen);
    std::printf("rows read: %d; resident %.1f MiB with the window open\n", view->model->rowCount(),
                residentMiB());
    for (int round = 0; round < 1000; ++round)
        recorder.configurationApplied(fiveChanged(), good);
    QCoreApplication::processEvents();
    std::printf("after 1000 more Applies (5000 entries) with the window open: rows %d, resident %.1f MiB\n",
                view->model->rowCount(), residentMiB());
    return 0;
}
