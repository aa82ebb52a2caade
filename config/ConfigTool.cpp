#include "ConfigTool.h"

#include "Client.h"
#include "ConfigComparison.h"
#include "ConfigFile.h"
#include "ConfigReader.h"
#include "ConfigRestore.h"
#include "ConnectionCheck.h"
#include "DeviceLogin.h"
#include "Language.h"
#include "Logbook.h"
#include "LogbookRecorder.h"
#include "custom_print.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

const QString Help = QStringLiteral(
    "Usage: onx-config save [--out FILE|FOLDER] DEVICE\n"
    "       onx-config compare FILE [FILE2 | DEVICE]\n"
    "       onx-config restore FILE [--verify] [--include-address] [--include-serial]\n"
    "                          [--include-calibration] [--passwords-stdin] DEVICE\n"
    "DEVICE is --tcp HOST:PORT or --rtu SERIALDEVICE, with --unit N (default 18).\n"
    "Passwords: ONX_GUI_PASSWORD and ONX_LEVEL_PASSWORD, or two lines on standard input with\n"
    "--passwords-stdin (GUI password first).\n"
    "Exit codes: 0 done, 1 differences, 2 usage, 3 device error, 4 file refused, 5 login refused,\n"
    "6 not verified, 7 file not written.\n");

template <typename T> const T *problemOf(const std::variant<DeviceConfiguration, ConfigProblem> &v)
{
    return std::get_if<T>(&v);
}

} // namespace

ConfigTool::ConfigTool(Language &language, QTextStream &out, QTextStream &in)
    : language(language), out(out), in(in)
{
}

int ConfigTool::fail(const ConfigProblem &problem, int code)
{
    out << problem.text(language) << '\n';
    out.flush();
    return code;
}

int ConfigTool::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption tcp("tcp", "", "HOST:PORT"), rtu("rtu", "", "DEVICE"),
        unit("unit", "", "N", "18"), outPath("out", "", "PATH"), verify("verify"), address("include-address"),
        serial("include-serial"), calibration("include-calibration"), fromStdin("passwords-stdin");
    parser.addOptions({tcp, rtu, unit, outPath, verify, address, serial, calibration, fromStdin});
    parser.addPositionalArgument("command", "");
    bool unitOk = false;
    const bool parsed = parser.parse(arguments);
    const QStringList args = parser.positionalArguments();
    const int unitId = parser.value(unit).toInt(&unitOk);
    const QString command = args.value(0);
    const bool needsDevice =
        command == "save" || command == "restore" || (command == "compare" && args.size() == 2);
    const bool deviceGiven = parser.isSet(tcp) != parser.isSet(rtu);
    const bool shapeOk = (command == "save" && args.size() == 1) ||
                         (command == "restore" && args.size() == 2) ||
                         (command == "compare" && (args.size() == 2 || args.size() == 3));
    if (!parsed || !shapeOk || !unitOk || unitId < 0 || unitId > Reg::MaxUnit || needsDevice != deviceGiven) {
        out << (parsed ? QString() : parser.errorText() + '\n') << Help;
        out.flush();
        return Usage;
    }
    Client client(language);
    if (needsDevice && !connect(client, parser.value(tcp), parser.value(rtu), unitId))
        return fail(
            ConfigProblem{QStringLiteral("ErrConfigConnect"), {parser.value(tcp) + parser.value(rtu)}},
            DeviceError);
    if (needsDevice)
        checkDevice(client);
    const QStringList includes{parser.isSet(address) ? "address" : "", parser.isSet(serial) ? "serial" : "",
                               parser.isSet(calibration) ? "calibration" : ""};
    int code = Usage;
    if (command == "save")
        code = save(client, parser.value(outPath));
    else if (command == "compare")
        code = compare(needsDevice ? &client : nullptr, args.mid(1));
    else
        code =
            loginAndRestore(client, args.value(1), parser.isSet(verify), parser.isSet(fromStdin), includes);
    client.disconnect();
    return code;
}

bool ConfigTool::connect(Client &client, const QString &tcp, const QString &rtu, int unit)
{
    if (!rtu.isEmpty()) {
        client.connect(unit, rtu);
        return client.connected;
    }
    const int colon = tcp.lastIndexOf(':');
    if (colon <= 0)
        return false;
    client.connect_tcp(tcp.left(colon), tcp.mid(colon + 1));
    client.unit = unit; // after the connect, which starts every TCP link at the default unit
    return client.connected;
}

QString ConfigTool::logbookPath() const
{
    return Logbook::defaultPath(language.name_distributor.value(language.current_distributor),
                                language.device_name.value(language.current_distributor));
}

// A forced output is only reported: releasing it is a decision for someone at the loop, in the window.
void ConfigTool::checkDevice(Client &client)
{
    const ConnectionCheck::Found found = ConnectionCheck::run(client);
    if (found.forced())
        custom_print(language.translate("WarnOutputForcedTool").arg(*found.forcedCode));
    if (!found.forced() && !found.relockWritten)
        return;
    const auto read = ConfigReader::read(client);
    Logbook logbook(logbookPath());
    LogbookRecorder recorder(client, logbook);
    if (const auto *device = std::get_if<DeviceConfiguration>(&read))
        recorder.setSerial(device->identity.serial);
    recorder.recordConnectionCheck(found, QStringLiteral("reported by onx-config, not released"));
}

bool ConfigTool::passwords(QString &gui, QString &level, bool fromStdin)
{
    if (fromStdin) {
        gui = in.readLine();
        level = in.readLine();
    } else {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        gui = env.value("ONX_GUI_PASSWORD");
        level = env.value("ONX_LEVEL_PASSWORD");
    }
    return !gui.isEmpty() && !level.isEmpty();
}

int ConfigTool::save(Client &client, const QString &target)
{
    const auto read = ConfigReader::read(client);
    if (const auto *problem = problemOf<ConfigProblem>(read))
        return fail(*problem, DeviceError);
    const DeviceConfiguration &config = std::get<DeviceConfiguration>(read);
    const bool folder = target.isEmpty() || QFileInfo(target).isDir();
    const QString path =
        folder ? QDir(target.isEmpty() ? "." : target).filePath(ConfigFile::suggestedName(config)) : target;
    if (const auto problem = ConfigFile::save(config, path))
        return fail(*problem, OutputError);
    out << language.translate("InfoConfigSaved").arg(QDir::toNativeSeparators(path)) << '\n';
    out.flush();
    return Ok;
}

int ConfigTool::compare(Client *client, const QStringList &files)
{
    const auto left = ConfigFile::load(files.value(0));
    if (const auto *problem = problemOf<ConfigProblem>(left))
        return fail(*problem, FileRefused);
    const auto right = client ? ConfigReader::read(*client) : ConfigFile::load(files.value(1));
    if (const auto *problem = problemOf<ConfigProblem>(right))
        return fail(*problem, client ? DeviceError : FileRefused);
    const ConfigComparison c =
        ConfigComparison::compare(std::get<DeviceConfiguration>(left), std::get<DeviceConfiguration>(right));
    for (const ConfigRow &row : c.identity)
        out << row.key << '\t' << row.left << '\t' << row.right << '\n';
    out << language.translate("InfoConfigDifferences").arg(c.differences.size()) << '\n';
    for (const ConfigRow &row : c.differences)
        out << row.key << '\t' << row.unit << '\t' << row.left << '\t' << row.right << '\n';
    out.flush();
    return c.same() ? Ok : Differences;
}

int ConfigTool::loginAndRestore(Client &client, const QString &file, bool verify, bool fromStdin,
                                const QStringList &includes)
{
    QString gui, level;
    if (!passwords(gui, level, fromStdin))
        return fail(ConfigProblem{QStringLiteral("ErrConfigNoPasswords"), {}}, LoginFailed);
    const auto granted = DeviceLogin::login(client, gui, level, verdictWait);
    if (const auto *problem = std::get_if<ConfigProblem>(&granted))
        return fail(*problem, LoginFailed);
    return restore(client, file, verify, includes);
}

int ConfigTool::restore(Client &client, const QString &file, bool verify, const QStringList &includes)
{
    const auto loaded = ConfigFile::load(file);
    if (const auto *problem = problemOf<ConfigProblem>(loaded))
        return fail(*problem, FileRefused);
    const DeviceConfiguration &wanted = std::get<DeviceConfiguration>(loaded);
    RestoreOptions options;
    options.includeAddress = includes.contains("address");
    options.includeSerial = includes.contains("serial");
    options.includeCalibration = includes.contains("calibration");
    options.verify = verify;
    RestoreResult r = ConfigRestore::prepare(client, wanted, options);
    for (const KeptValue &kept : r.plan.kept)
        out << language.translate("InfoConfigKept").arg(kept.key, language.translate(kept.reasonKey)) << '\n';
    if (r.problem) {
        const QString &key = r.problem->key;
        return fail(*r.problem, key == "ErrConfigRead"                                    ? DeviceError
                                : key == "ErrConfigLevel" || key == "ErrConfigLoginFirst" ? LoginFailed
                                                                                          : FileRefused);
    }
    Logbook logbook(logbookPath());
    LogbookRecorder recorder(client, logbook);
    recorder.setSerial(r.before->identity.serial);
    recorder.recordLogin(client.authorization_level);
    recorder.setKnownConfiguration(r.before->identity.serial, ConfigRestore::applyDictOf(*r.before));
    ConfigRestore::write(client, wanted, options, r);
    return report(r, recorder, QFileInfo(file).fileName());
}

int ConfigTool::report(const RestoreResult &r, LogbookRecorder &recorder, const QString &source)
{
    QStringList notTaken;
    for (const ConfigRow &row : r.notTaken)
        notTaken << QStringLiteral("%1 %2 -> %3").arg(row.key, row.left, row.right);
    if (r.outcome == RestoreResult::Outcome::Written) {
        out << language.translate("InfoConfigWritten") << '\n';
    } else if (r.outcome == RestoreResult::Outcome::Verified) {
        recorder.recordVerification(source, true, {});
        out << language.translate("InfoConfigVerified") << '\n';
    } else {
        recorder.recordVerification(source, false,
                                    r.problem ? r.problem->text(language) : notTaken.join("; "));
        out << language.translate("ErrConfigNotVerified") << '\n';
        if (r.problem)
            out << r.problem->text(language) << '\n';
        for (const ConfigRow &row : r.notTaken)
            out << row.key << '\t' << row.unit << '\t' << row.left << '\t' << row.right << '\n';
    }
    out.flush();
    return r.outcome == RestoreResult::Outcome::NotVerified ? NotVerified : Ok;
}
