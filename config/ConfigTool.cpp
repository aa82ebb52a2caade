/*
 * Implements the command-line tool's save, compare and restore commands over one Modbus client.
 * run parses and checks the command line, loads every named file before any connection, connects
 * and checks the device when the command needs one, then dispatches; each command returns one of
 * the exit codes in the usage text, and run disconnects afterwards. Restore takes passwords from
 * the environment or standard input, logs in, lets ConfigRestore plan, write and verify, records
 * login and verification in the logbook and turns the RestoreResult into output and an exit code.
 * Results go to out, diagnostics to err.
 */
#include "ConfigTool.h"

#include "ConfigComparison.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "ConfigReader.h"
#include "ConfigRestore.h"
#include "DeviceLogin.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "device/ConnectionCheck.h"
#include "logbook/Logbook.h"
#include "logbook/LogbookRecorder.h"
#include "version/BuildVersion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

// The exit codes listed here are the named constants the commands return; change both together.
const QString Help = QStringLiteral(
    "Usage: onx-config save [--out FILE|FOLDER] DEVICE\n"
    "       onx-config compare FILE [FILE2 | DEVICE]\n"
    "       onx-config restore FILE [--verify] [--include-address] [--include-serial]\n"
    "                          [--include-calibration] [--passwords-stdin] DEVICE\n"
    "       onx-config --help | -h | --version\n"
    "DEVICE is --tcp HOST:PORT or --rtu SERIALDEVICE, with --unit N (default 18).\n"
    "Passwords: ONX_GUI_PASSWORD and ONX_LEVEL_PASSWORD, or two lines on standard input with\n"
    "--passwords-stdin (GUI password first).\n"
    "Results go to standard output, errors to standard error.\n"
    "Exit codes:\n"
    "  0 done: saved, no differences, restore verified (or written, without --verify)\n"
    "  1 compare found differences\n"
    "  2 bad command line\n"
    "  3 no connection, or the device could not be read\n"
    "  4 file refused (unreadable, damaged, unknown version, too large, not an ordinary file,\n"
    "    another hardware edition, a model the device does not offer); nothing was written\n"
    "  5 passwords missing or refused, or an access level that may not write\n"
    "  6 written, but the read-back failed or differs\n"
    "  7 the configuration file could not be written\n"
    "  8 not written or unknown: the device did not acknowledge every write step; it may hold\n"
    "    part of the file, and when the relock went unanswered it may be left unlocked\n");

using Loaded = std::variant<DeviceConfiguration, ConfigProblem>;

// Options not in the usage text: tests against the simulator shorten the tool's waits with them.
QCommandLineOption hiddenWait(const QString &name)
{
    // The value is named MS, and the empty description plus HiddenFromHelp keeps these out of any
    // generated help.
    QCommandLineOption option(name, QString(), QStringLiteral("MS"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

// Sets `wait` from the option when given; false for a value that is no whole number of milliseconds.
bool takeWait(const QCommandLineParser &parser, const QCommandLineOption &option,
              std::chrono::milliseconds &wait)
{
    // An absent option keeps the default and counts as valid; "250" sets 250 ms, while "-1" or
    // "abc" fails and leaves the wait unchanged.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int ms = parser.value(option).toInt(&ok);
    if (ok && ms >= 0)
        wait = std::chrono::milliseconds(ms);
    return ok && ms >= 0;
}

// The option that copies a value the restore keeps as the device has it by default.
QString includeOption(const QString &key)
{
    // Any other key maps to the serial option, the serial being the only other value the restore
    // keeps as the device's own.
    if (key == QLatin1String(ConfigFields::ModbusAddress))
        return QStringLiteral("--include-address");
    if (key == QLatin1String(ConfigFields::DAC4mA) || key == QLatin1String(ConfigFields::DAC20mA))
        return QStringLiteral("--include-calibration");
    return QStringLiteral("--include-serial");
}

} // namespace

ConfigTool::ConfigTool(Language &catalogue, QTextStream &outStream, QTextStream &errStream,
                       QTextStream &inStream)
    : language(catalogue), out(outStream), err(errStream), in(inStream)
{
}

int ConfigTool::fail(const ConfigProblem &problem, int code)
{
    // Writing the problem in the current language and returning the code lets callers fail in one
    // line.
    err << problem.text(language) << '\n';
    err.flush();
    return code;
}

int ConfigTool::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption tcp("tcp", "", "HOST:PORT"), rtu("rtu", "", "DEVICE"),
        unit("unit", "", "N", "18"), outPath("out", "", "PATH"), verify("verify"), address("include-address"),
        serial("include-serial"), calibration("include-calibration"), fromStdin("passwords-stdin"),
        help(QStringList{"h", "help"}), version("version");
    const QCommandLineOption verdictWaitOption = hiddenWait(QStringLiteral("verdict-wait-ms")),
                             relockRetryOption = hiddenWait(QStringLiteral("relock-retry-ms")),
                             responseTimeoutOption = hiddenWait(QStringLiteral("response-timeout-ms"));
    parser.addOptions({tcp, rtu, unit, outPath, verify, address, serial, calibration, fromStdin, help,
                       version, verdictWaitOption, relockRetryOption, responseTimeoutOption});
    parser.addPositionalArgument("command", "");
    const bool parsed = parser.parse(arguments);
    // Help and version need only a successful parse and win over everything else, even a missing
    // command.
    if (parsed && (parser.isSet(help) || parser.isSet(version))) {
        out << (parser.isSet(help) ? Help : BuildVersion::programLine("onx-config") + '\n');
        out.flush();
        return Ok;
    }
    bool unitOk = false;
    const QStringList args = parser.positionalArguments();
    const int unitId = parser.value(unit).toInt(&unitOk);
    const QString command = args.value(0);
    const bool needsDevice =
        command == "save" || command == "restore" || (command == "compare" && args.size() == 2);
    // Exactly one of --tcp and --rtu must be given when a device is needed and neither otherwise,
    // so compare with two files and --tcp is a usage error.
    const bool deviceGiven = parser.isSet(tcp) != parser.isSet(rtu);
    // An unknown or missing command fails this check, since no branch matches it.
    const bool shapeOk = (command == "save" && args.size() == 1) ||
                         (command == "restore" && args.size() == 2) ||
                         (command == "compare" && (args.size() == 2 || args.size() == 3));
    // The && chain stops at the first invalid wait; any valid ones before it are already stored in
    // the members.
    const bool waitsOk = takeWait(parser, verdictWaitOption, verdictWait) &&
                         takeWait(parser, relockRetryOption, relockRetryAfter) &&
                         takeWait(parser, responseTimeoutOption, responseTimeout);
    // The unit must lie in 0 to Reg::MaxUnit.
    if (!parsed || !shapeOk || !unitOk || unitId < 0 || unitId > Reg::MaxUnit || needsDevice != deviceGiven ||
        !waitsOk) {
        // The parser's error text is added only when parsing itself failed; every other failure
        // prints just the usage.
        err << (parsed ? QString() : parser.errorText() + '\n') << Help;
        err.flush();
        return Usage;
    }
    // Every file first: a refused one costs no connection, no login and no write.
    std::vector<DeviceConfiguration> files;
    // args.mid(1) skips the command, and every remaining argument is a file: one for restore, one
    // or two for compare, none for save.
    for (const QString &path : args.mid(1)) {
        const Loaded loaded = ConfigFile::load(path);
        if (const auto *problem = std::get_if<ConfigProblem>(&loaded))
            return fail(*problem, FileRefused);
        files.push_back(std::get<DeviceConfiguration>(loaded));
    }
    Client client(language);
    // Set before any request, so connecting and checking already use it.
    client.responseTimeout = responseTimeout;
    if (needsDevice && !connect(client, parser.value(tcp), parser.value(rtu), unitId))
        return fail(
            ConfigProblem{QStringLiteral("ErrConfigConnect"), {parser.value(tcp) + parser.value(rtu)}},
            DeviceError);
    if (needsDevice)
        checkDevice(client);
    RestoreOptions options;
    options.includeAddress = parser.isSet(address);
    options.includeSerial = parser.isSet(serial);
    options.includeCalibration = parser.isSet(calibration);
    // The restore verifies only with --verify, although RestoreOptions defaults verify to on.
    options.verify = parser.isSet(verify);
    options.relockRetryAfter = relockRetryAfter;
    int code = Usage;
    if (command == "save")
        code = save(client, parser.value(outPath));
    else if (command == "compare")
        code = compare(needsDevice ? &client : nullptr, files.at(0), needsDevice ? nullptr : &files.at(1));
    else
        code = loginAndRestore(client, files.at(0), QFileInfo(args.value(1)).fileName(),
                               parser.isSet(fromStdin), options);
    // Reached after every command, including failed ones.
    client.disconnect();
    return code;
}

bool ConfigTool::connect(Client &client, const QString &tcp, const QString &rtu, int unit)
{
    // RTU is used when given; run has ensured that only one of the two is set.
    if (!rtu.isEmpty()) {
        client.connect(unit, rtu);
        return client.connected;
    }
    const int colon = tcp.lastIndexOf(':');
    // A missing colon, or one at position 0 leaving no host, fails without connecting; the port
    // text is passed on unchecked.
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
        custom_print(keyText(language, "WarnOutputForcedTool", {QString::number(*found.forcedCode)}));
    // Nothing is logged when the check found no forced output and wrote no relock.
    if (!found.forced() && !found.relockWritten)
        return;
    // The configuration is read only for the serial; a failed read still records the check,
    // without a serial.
    const auto read = ConfigReader::read(client);
    Logbook logbook(logbookPath());
    LogbookRecorder recorder(client, logbook);
    if (const auto *device = std::get_if<DeviceConfiguration>(&read))
        recorder.setSerial(device->identity.serial);
    recorder.recordConnectionCheck(found, QStringLiteral("reported by onx-config, not released"));
}

bool ConfigTool::passwords(QString &gui, QString &level, bool fromStdin)
{
    // From standard input the GUI password is the first line and the level password the second;
    // either one empty fails.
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
    const Loaded read = ConfigReader::read(client);
    if (const auto *problem = std::get_if<ConfigProblem>(&read))
        return fail(*problem, DeviceError);
    const DeviceConfiguration &config = std::get<DeviceConfiguration>(read);
    // An empty target or an existing folder gets the suggested file name; any other path,
    // including one that does not exist yet, is taken as the file name.
    const bool folder = target.isEmpty() || QFileInfo(target).isDir();
    const QString path =
        folder ? QDir(target.isEmpty() ? "." : target).filePath(ConfigFile::suggestedName(config)) : target;
    if (const auto problem = ConfigFile::save(config, path))
        return fail(*problem, OutputError);
    out << keyText(language, "InfoConfigSaved", {QDir::toNativeSeparators(path)}) << '\n';
    out.flush();
    return Ok;
}

int ConfigTool::compare(Client *client, const DeviceConfiguration &left, const DeviceConfiguration *right)
{
    // Without a client the variant default-constructs to a DeviceConfiguration, so it is never a
    // problem and the second file supplies the comparison.
    const Loaded device = client ? ConfigReader::read(*client) : Loaded{};
    if (const auto *problem = std::get_if<ConfigProblem>(&device))
        return fail(*problem, DeviceError);
    const ConfigComparison c =
        ConfigComparison::compare(left, right ? *right : std::get<DeviceConfiguration>(device));
    // Identity rows are printed before the difference count and take no part in it.
    for (const ConfigRow &row : c.identity)
        out << row.key << '\t' << row.left << '\t' << row.right << '\n';
    out << keyText(language, "InfoConfigDifferences", {QString::number(c.differences.size())}) << '\n';
    for (const ConfigRow &row : c.differences)
        out << row.key << '\t' << row.unit << '\t' << row.left << '\t' << row.right << '\n';
    out.flush();
    // The exit code follows same(), not the count printed above.
    return c.same() ? Ok : Differences;
}

int ConfigTool::loginAndRestore(Client &client, const DeviceConfiguration &wanted, const QString &source,
                                bool fromStdin, const RestoreOptions &options)
{
    QString gui, level;
    if (!passwords(gui, level, fromStdin))
        return fail(ConfigProblem{QStringLiteral("ErrConfigNoPasswords"), {}}, LoginFailed);
    // The verdict wait comes from the hidden option or the tool's default.
    const auto granted = DeviceLogin::login(client, gui, level, verdictWait);
    if (const auto *problem = std::get_if<ConfigProblem>(&granted))
        return fail(*problem, LoginFailed);
    return restore(client, wanted, source, options);
}

QString ConfigTool::keptText(const KeptValue &kept) const
{
    // The device-own reason names the option that would copy the value; every other reason is
    // translated from its key.
    const QString reason = kept.reasonKey == QLatin1String("ConfigKeptDeviceOwn")
                               ? keyText(language, "ConfigKeptDeviceOwnTool", {includeOption(kept.key)})
                               : language.translate(kept.reasonKey);
    return keyText(language, "InfoConfigKept", {kept.key, reason});
}

int ConfigTool::restore(Client &client, const DeviceConfiguration &wanted, const QString &source,
                        const RestoreOptions &options)
{
    RestoreResult r = ConfigRestore::prepare(client, wanted, options);
    // plan.kept stays empty when prepare refused, so kept values are printed only for a usable
    // plan.
    for (const KeptValue &kept : r.plan.kept)
        out << keptText(kept) << '\n';
    out.flush();
    if (r.problem) {
        const QString &key = r.problem->key;
        // ErrConfigRead maps to exit 3 and the two login problems to 5; every other refusal, the
        // hardware and model checks included, counts as a refused file.
        return fail(*r.problem, key == "ErrConfigRead"                                    ? DeviceError
                                : key == "ErrConfigLevel" || key == "ErrConfigLoginFirst" ? LoginFailed
                                                                                          : FileRefused);
    }
    // The logbook opens only once the plan stands, and gets the login and the configuration read
    // before the write.
    Logbook logbook(logbookPath());
    LogbookRecorder recorder(client, logbook);
    recorder.setSerial(r.before->identity.serial);
    recorder.recordLogin(client.authorization_level);
    recorder.setKnownConfiguration(r.before->identity.serial, ConfigRestore::applyDictOf(*r.before));
    ConfigRestore::write(client, wanted, options, r);
    return report(r, recorder, source);
}

// The client has said on the console what each step got; this is the verdict, and what to do.
void ConfigTool::reportUnanswered(const RestoreResult &r)
{
    err << language.translate("ErrConfigWriteUnanswered") << '\n';
    if (r.mayBeUnlocked())
        err << language.translate("WarnMayBeUnlocked") << '\n';
    else if (r.relockedOnRetry)
        err << language.translate("InfoRelockedOnRetry") << '\n';
    err.flush();
}

int ConfigTool::report(const RestoreResult &r, LogbookRecorder &recorder, const QString &source)
{
    // NotWritten returns before any verification is recorded in the logbook.
    if (r.outcome == RestoreResult::Outcome::NotWritten) {
        reportUnanswered(r);
        return NotWritten;
    }
    if (r.relockedOnRetry)
        err << language.translate("InfoRelockedOnRetry") << '\n';
    QStringList notTaken;
    for (const ConfigRow &row : r.notTaken)
        notTaken << row.key + ' ' + row.left + QStringLiteral(" -> ") + row.right;
    // Written without a read-back records no verification.
    if (r.outcome == RestoreResult::Outcome::Written) {
        out << language.translate("InfoConfigWritten") << '\n';
    } else if (r.outcome == RestoreResult::Outcome::Verified) {
        recorder.recordVerification(source, true, {});
        out << language.translate("InfoConfigVerified") << '\n';
    } else {
        // The recorded detail is the read-back problem when there is one, otherwise each not-taken
        // key as "key file -> read" joined by semicolons.
        recorder.recordVerification(source, false,
                                    r.problem ? r.problem->text(language) : notTaken.join("; "));
        err << language.translate("ErrConfigNotVerified") << '\n';
        if (r.problem)
            err << r.problem->text(language) << '\n';
        for (const ConfigRow &row : r.notTaken)
            out << row.key << '\t' << row.unit << '\t' << row.left << '\t' << row.right << '\n';
    }
    out.flush();
    err.flush();
    // Written and Verified both end in Ok; Refused never reaches here, because restore returned
    // before writing.
    return r.outcome == RestoreResult::Outcome::NotVerified ? NotVerified : Ok;
}
