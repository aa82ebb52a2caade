#!/usr/bin/env bash
# onx-gui with a missing or damaged catalogue must stop with one clear line on stderr that names the file
# and the fault, and a clean non-zero exit: never a window full of "E!" texts or "?" boxes.
set -u
gui=$1
good=$(dirname "$gui")/Images/Languages.csv
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$gui" "$dir/onx-gui"
mkdir -m700 "$dir/run"
failed=0

# expect NAME PATTERN: runs the program over $dir/Images as it stands.
expect() {
  local name=$1 pattern=$2
  XDG_RUNTIME_DIR="$dir/run" QT_QPA_PLATFORM=offscreen timeout 20 "$dir/onx-gui" >"$dir/out" 2>"$dir/err"
  local rc=$?
  if [ $rc -eq 0 ] || [ $rc -eq 124 ] || [ $rc -ge 128 ]; then
    echo "FAIL $name: expected a clean non-zero exit, got $rc"; cat "$dir/err"; failed=1; return
  fi
  if [ "$(grep -c . "$dir/err")" -ne 1 ] || ! grep -q "Languages.csv" "$dir/err" || ! grep -q "$pattern" "$dir/err"; then
    echo "FAIL $name: expected one line naming the catalogue and \"$pattern\", got:"; cat "$dir/err"; failed=1
    return
  fi
  echo "ok $name: exit $rc, $(cat "$dir/err")"
}

mkdir "$dir/Images"
expect "missing" "Languages.csv"

: >"$dir/Images/Languages.csv"
expect "empty" "no usable row"

head -c 4096 /dev/urandom >"$dir/Images/Languages.csv"
# Random bytes are all but certain to break UTF-8; make sure with a lone continuation byte.
printf '\x80' >>"$dir/Images/Languages.csv"
expect "random bytes" "not UTF-8"

printf 'Login,Login,Anmeldung f\xfcr Ger\xe4te,\n' >"$dir/Images/Languages.csv"
expect "saved as Latin-1" "not UTF-8"

sed 's/,/;/g' "$good" >"$dir/Images/Languages.csv"
expect "semicolon separators" "no usable row"

grep -v '^#' "$good" | cut -d, -f1 >"$dir/Images/Languages.csv"
expect "keys without texts" "no usable row"

exit $failed
