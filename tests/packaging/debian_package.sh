#!/usr/bin/env bash
# debian_package.sh BUILD_DIR VERSION: makes the Debian package from a built tree (as scripts/package
# does), checks its contents and metadata with Debian's own tools, simulates "apt install", unpacks it into a
# scratch root and runs the programs from there. Exit 77 (skipped) when a checker is not installed.
set -euo pipefail
build=$1
version=$2
for tool in dpkg-deb lintian appstreamcli desktop-file-validate cpack identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'if [ -n "${lintian_pid:-}" ]; then kill "$lintian_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
deb=$(ls "$work"/out/onx-service-tool_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no onx-service-tool_${version}_*.deb in $(ls "$work/out")"

# lintian takes longest and needs nothing but the package: it runs while the other checks go on.
lintian --fail-on error --suppress-tags binary-without-manpage "$deb" >"$work/lintian.log" 2>&1 &
lintian_pid=$!

# Contents: the programs, the resources, the desktop integration, the documentation.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
app=com.pmr.OnxGui
expected=(
  /usr/bin/onx-gui /usr/bin/onx-config /usr/bin/onx-report /usr/bin/onx-sim /usr/bin/onx-logger
  /usr/lib/systemd/system/onx-logger.service /usr/share/onx-logger/sample.conf
  /usr/share/onx-gui/Images/Languages.csv /usr/share/onx-gui/Images/AnalogMinMax.csv
  /usr/share/onx-gui/Images/icon_p0.png
  /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml
  /usr/share/man/man1/onx-config.1.gz /usr/share/man/man1/onx-sim.1.gz /usr/share/man/man1/onx-logger.1.gz
  /usr/share/doc/onx-service-tool/copyright /usr/share/doc/onx-service-tool/changelog.gz
)
for side in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${side}x${side}/apps/$app.png")
done
for path in "${expected[@]}"; do
  grep -qx "$path" "$work/contents" || fail "$path is not in the package"
done
if grep -q '^/usr/bin/.*/' "$work/contents"; then fail "a folder under /usr/bin"; fi

# Dependencies found by dpkg-shlibdeps, and the SQLite driver that no library brings along.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt5widgets5 libmodbus5 libqwt-qt5 libqt5keychain1 libqt5sql5-sqlite; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

# apt resolves every dependency on this system (simulated: a real install would change the machine).
if command -v apt-get >/dev/null; then
  apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "AppStream metadata"
for side in 16 256; do
  [ "$(identify -format %wx%h "$root/usr/share/icons/hicolor/${side}x${side}/apps/$app.png")" = "${side}x$side" ] ||
    fail "the ${side}x${side} icon has another size"
done

# The unpacked programs run, and find their resource folder under share/ (onx-config reads the catalogue
# before it parses its options).
export QT_QPA_PLATFORM=offscreen
out=$("$root/usr/bin/onx-gui" --version) || fail "onx-gui --version"
[[ $out == "onx-gui $version"* && $out == *"libmodbus "* && $out == *"Qwt "* ]] || fail "onx-gui --version: $out"
for program in onx-config onx-report onx-sim onx-logger; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version: $out"
  [[ $out == "$program $version"* ]] || fail "$program --version: $out"
done
wait "$lintian_pid" || { cat "$work/lintian.log"; fail "lintian found errors"; }
cat "$work/lintian.log"
echo "package $(basename "$deb") checked"
