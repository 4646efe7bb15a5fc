#!/usr/bin/env bash
# Builds and runs every benchmark; each line gives a figure, its baseline
# measured in the same run, and the goal.
# Usage: bench/run-all.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"$(nproc)" --target benchmarks
export QT_QPA_PLATFORM=offscreen
(cd "$build" && bench/bench_move) 2>/dev/null
bench/startup.sh "$build"
for extra in "$build"/bench/bench_*; do
  case "$(basename "$extra")" in bench_move|bench_mindialog) continue ;; esac
  [ -x "$extra" ] && (cd "$build" && "$extra" 2>/dev/null)
done
