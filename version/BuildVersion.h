#pragma once
// The tool's version, the same in every program and in every file the tool writes. Qt Core only.
#include <QString>

namespace BuildVersion {

// The release, e.g. "0.1".
QString number();
// `git describe` of the checkout that was built, e.g. "98a2146-dirty"; empty for a build outside git.
QString build();
// The release with its build, e.g. "0.1 (build 98a2146)"; the release alone without a build.
QString text();
// The line `--version` prints: the program's name and text().
QString programLine(const QString &program);

} // namespace BuildVersion
