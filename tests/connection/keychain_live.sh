#!/bin/sh
# Runs the keychain test ($1) against a Secret Service of its own: a private session bus and an unlocked
# keyring in a temporary home, both gone when the test ends.
set -eu
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -m700 "$T/run"
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY HOME="$T" XDG_DATA_HOME="$T/share" XDG_RUNTIME_DIR="$T/run" \
    ONX_KEYCHAIN_MODE=live QT_QPA_PLATFORM=offscreen \
    dbus-run-session -- sh -c 'echo -n ci-pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$0"' "$1"
