#!/usr/bin/env bash
# onx-gui without its catalogue must stop with one clear message on stderr and a non-zero exit.
set -u
gui=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$gui" "$dir/onx-gui"
mkdir "$dir/Images"
mkdir -m700 "$dir/run"
XDG_RUNTIME_DIR="$dir/run" QT_QPA_PLATFORM=offscreen timeout 20 "$dir/onx-gui" >"$dir/out" 2>"$dir/err"
rc=$?
if [ $rc -eq 0 ] || [ $rc -eq 124 ] || [ $rc -ge 128 ]; then
  echo "expected a clean non-zero exit, got $rc"; cat "$dir/err"; exit 1
fi
if [ "$(grep -c . "$dir/err")" -ne 1 ] || ! grep -q "Languages.csv" "$dir/err"; then
  echo "expected one line naming the catalogue on stderr, got:"; cat "$dir/err"; exit 1
fi
echo "ok: exit $rc, $(cat "$dir/err")"
