/*
 * Turns one control line into one answer line: execute splits it into words and dispatches on the
 * first word to a handler, which checks the word count and ranges before touching the fault
 * switches or the device model it holds by reference. Each error path returns before any state
 * changes, so a refused command leaves the simulator as it was. get reads the served view of the
 * inputs without counting a poll, and set writes the stored inputs directly.
 */
#include "ControlCommands.h"

#include "DeviceModel.h"
#include "FaultInjector.h"

#include <QStringList>

namespace {

// Register number or value: decimal or 0x-prefixed hexadecimal.
bool parseNumber(const QString &text, int high, int &value)
{
    bool ok = false;
    // Base 0 takes the base from the prefix as in C, so "0x1F" and "31" both give 31; a failed
    // parse, a negative number or one above `high` returns false, though `value` is still
    // overwritten.
    value = text.toInt(&ok, 0);
    return ok && value >= 0 && value <= high;
}

} // namespace

QString ControlCommands::execute(const QString &line)
{
    // simplified() trims and collapses runs of whitespace, so "  get   input 3 " becomes the three
    // words get, input, 3; verbs are matched case-sensitively.
    const QStringList args = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (args.isEmpty())
        return "error empty command";
    const QString &verb = args[0];
    if (verb == "fault")
        return fault(args);
    if (verb == "faults")
        return "ok " + faults.active().join(' ');
    if (verb == "get")
        return get(args);
    if (verb == "set")
        return set(args);
    if (verb == "late-ms")
        return delay(args, faults.lateDelay);
    if (verb == "trickle-ms")
        return delay(args, faults.trickleGap);
    return "error unknown command \"" + verb + "\"";
}

QString ControlCommands::fault(const QStringList &args)
{
    // Only the exact two-word form clears every fault at once, timed and one-shot ones included.
    if (args.size() == 2 && args[1] == "off") {
        faults.clear();
        return "ok";
    }
    // value() gives an empty string for a missing word, so a short command fails the name lookup
    // instead of indexing past the list.
    const auto named = FaultInjector::fromName(args.value(1));
    const QString mode = args.value(2);
    double seconds = 0;
    bool timed = false;
    // The four-word form needs "on" and a number above zero, e.g. "fault late on 2.5" keeps late
    // on for 2.5 s; "on 0" or "on x" fall through to the usage error.
    if (args.size() == 4 && mode == "on")
        seconds = args[3].toDouble(&timed);
    const bool plain = args.size() == 3 && (mode == "on" || mode == "off" || mode == "once");
    if (!named || !(plain || (timed && seconds > 0)))
        return "error usage: fault NAME on [SECONDS]|once|off, or fault off; NAME is one of " +
               FaultInjector::names().join(' ');
    // Taken out by value: GCC 12 at -O1 under the thread sanitizer misreads the optional as uninitialised.
    const Fault fault = named.value();
    // The seconds are truncated to clock ticks; once that time has passed, expire() switches the
    // fault off.
    if (timed)
        faults.setUntil(fault, FaultInjector::Clock::now() +
                                   std::chrono::duration_cast<FaultInjector::Clock::duration>(
                                       std::chrono::duration<double>(seconds)));
    else if (mode == "once")
        faults.setOnce(fault);
    else
        faults.set(fault, mode == "on");
    return "ok";
}

QString ControlCommands::delay(const QStringList &args, std::chrono::milliseconds &target)
{
    int ms = 0;
    if (args.size() != 2 || !parseNumber(args[1], 60000, ms))
        return "error usage: " + args[0] + " MS (0 to 60000)";
    // `target` is the injector's late delay or trickle gap itself, so the new value is stored
    // directly in the injector.
    target = std::chrono::milliseconds(ms);
    return "ok";
}

QString ControlCommands::get(const QStringList &args)
{
    int reg = 0;
    // The register bound is the holding space for both kinds of register.
    if (args.size() != 3 || !parseNumber(args[2], DeviceModel::HoldingSpace - 1, reg))
        return "error usage: get input|holding N";
    if (args[1] == "input")
        return "ok " + QString::number(model.servedInputs(faults, false)[static_cast<std::size_t>(reg)]);
    if (args[1] == "holding")
        return "ok " + QString::number(model.holdings()[static_cast<std::size_t>(reg)]);
    return "error usage: get input|holding N";
}

QString ControlCommands::set(const QStringList &args)
{
    int reg = 0, value = 0;
    // Only input registers can be set, to 0 through 65535; a register that update() recomputes
    // keeps the value only until the next update.
    if (args.size() != 4 || args[1] != "input" || !parseNumber(args[2], Reg::InputCount - 1, reg) ||
        !parseNumber(args[3], 0xFFFF, value))
        return "error usage: set input N VALUE";
    model.setInput(reg, static_cast<Reg::Word>(value));
    return "ok";
}
