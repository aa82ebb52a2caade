#!/usr/bin/env bash
# Usage: bench/fleet.sh [BUILD_DIR] [SENSORS] [SECONDS] — onx-logger polling SENSORS simulated sensors
# (one onx-sim --count) at 1 Hz, logging and publishing to a local mosquitto, measured over SECONDS once
# every sensor is logging: missed seconds (a second without its row), records received by a subscriber,
# the logger's CPU in total and per sensor (share of one core), and its memory.
set -euo pipefail
build=$(realpath "${1:-build}")
sensors=${2:-100}
seconds=${3:-60}
work=$(mktemp -d)
chmod 711 "$work"; mkdir -m 777 "$work/db"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence true\npersistence_location %s/db/\n' \
  "$port" "$work" > "$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" 2>/dev/null & pids+=($!)
"$build/bin/onx-sim" --tcp 127.0.0.1:0 --count "$sensors" --write-log /dev/null > "$work/sim.out" & sim=$!; pids+=($sim)
until [ "$(grep -c ^ready "$work/sim.out" 2>/dev/null)" = "$sensors" ]; do sleep 0.1; done
{
  printf '[logger]\nname=bench\nlog_dir=%s/logs\n[mqtt]\nhost=127.0.0.1\nport=%s\nprefix=bench\n' "$work" "$port"
  awk '{split($3, a, ":"); printf "[sensor.s%03d]\ntcp=127.0.0.1:%s\n", NR, a[2]}' "$work/sim.out"
} > "$work/logger.conf"
sleep 0.5
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/+/record' -q 1 > "$work/received" & pids+=($!)
ONX_GUI_PASSWORD=ONXGUI ONX_LEVEL_PASSWORD=LEVEL5 "$build/bin/onx-logger" --config "$work/logger.conf" \
  2> "$work/logger.err" & logger=$!; pids+=($logger)

# Measure from the first whole second after every sensor has written a row.
deadline=$((SECONDS + 60))
until [ "$(ls "$work"/logs/s*[0-9].csv 2>/dev/null | wc -l)" = "$sensors" ] &&
      [ "$(for f in "$work"/logs/s*[0-9].csv; do [ "$(wc -l < "$f")" -ge 2 ] && echo; done | wc -l)" = "$sensors" ]; do
  [ $SECONDS -lt $deadline ] || { echo "fleet: not every sensor logs after 60 s" >&2; exit 1; }
  sleep 0.5
done
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start=$(date +%s); t0=$(ticks "$logger"); s0=$(ticks "$sim"); r0=$(wc -l < "$work/received")
sleep "$seconds"
t1=$(ticks "$logger"); s1=$(ticks "$sim"); r1=$(wc -l < "$work/received")
end=$((start + seconds))
rss=$(awk '/VmRSS/ {print $2}' "/proc/$logger/status"); hwm=$(awk '/VmHWM/ {print $2}' "/proc/$logger/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$logger/status")
hz=$(getconf CLK_TCK)
# Seconds of the window without a row, over all sensors (rows carry the local time of their pass).
for t in $(seq "$start" $((end - 1))); do date -d "@$t" +%Y:%m:%d,%H:%M:%S; done > "$work/window"
missed=0
for f in "$work"/logs/s*[0-9].csv; do
  have=$(cut -d, -f1,2 "$f" | sort -u | grep -cxFf "$work/window" || true)
  missed=$((missed + seconds - have))
done
awk -v n="$sensors" -v s="$seconds" -v dt=$((t1 - t0)) -v ds=$((s1 - s0)) -v hz="$hz" -v m="$missed" \
    -v r=$((r1 - r0)) -v rss="$rss" -v hwm="$hwm" -v th="$threads" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  cpu = 100 * dt / hz / s
  printf "fleet: %d sensors, %d s: %d missed sensor-seconds of %d; %d records received (%.1f/s)\n", n, s, m, n * s, r, r / s
  printf "logger CPU %.2f %% of one core (%.3f %% per sensor); RSS %.1f MiB (peak %.1f MiB), %d threads\n", cpu, cpu / n, rss / 1024, hwm / 1024, th
  printf "simulator CPU %.2f %% of one core; load average %s\n", 100 * ds / hz / s, load }'
