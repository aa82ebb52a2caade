#pragma once
// The title part of every group box style sheet. Main thread.
#include <QString>

namespace Defines {
// Group box titles sit on the frame's top line, inside the box's top margin: a title moved above that
// margin is cut off.
inline const QString groupTitleStyle{
    "QGroupBox::title {subcontrol-origin: margin; left: 10px; padding: 3px 3px 0px 3px;}"};
// The console and the link panel beside it.
inline const QString consoleBlockStyle{
    QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: 14px; "
                   "margin-bottom: 0px; padding: 0px}") +
    groupTitleStyle};
// The configuration-file block and the logbook: a thin white frame with room above it for the title.
inline const QString fileBlockStyle{
    QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: 15px; "
                   "margin-bottom: 7px; padding: 0px}") +
    groupTitleStyle};
} // namespace Defines
