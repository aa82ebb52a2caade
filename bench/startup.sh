#!/usr/bin/env bash
# Usage: bench/startup.sh [BUILD_DIR] [RUNS] — median start-up to first paint and the largest peak RSS.
set -euo pipefail
build=${1:-build}
runs=${2:-15}
bin="$build/bin/startup_bench"
# Offscreen unless a platform is given (QT_QPA_PLATFORM=xcb with DISPLAY set, e.g. under xvfb-run).
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}; chmod 700 "$XDG_RUNTIME_DIR"
settings=$(mktemp -d); export XDG_CONFIG_HOME=$settings
for _ in $(seq "$runs"); do
  ONX_BENCH_T0=$(date +%s%N) "$bin"
done 2>/dev/null | grep '^first_paint_ms' | sort -k2 -n | awk '{ms[NR]=$2; if ($4>rss) rss=$4} END {
  med=(NR%2)?ms[(NR+1)/2]:(ms[NR/2]+ms[NR/2+1])/2;
  printf "startup: %d runs, median first paint %.1f ms (min %.1f, max %.1f), peak RSS %.1f MB\n", NR, med, ms[1], ms[NR], rss }'
rm -rf "$settings"
