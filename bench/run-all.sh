#!/usr/bin/env bash
# Builds and runs every benchmark; each line gives a figure, its baseline
# measured in the same run, and the goal.
# Usage: bench/run-all.sh [BUILD_DIR]   (from any working folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
build=$(cd "$build" && pwd)
cmake --build "$build" -j"$(nproc)" --target benchmarks
export QT_QPA_PLATFORM=offscreen
(cd "$build" && bench/bench_move) 2>/dev/null
"$root/bench/startup.sh" "$build"
# Every other benchmark program: executable files only (the build also keeps
# folders named bench_*_autogen here).
for extra in "$build"/bench/bench_*; do
  [ -f "$extra" ] && [ -x "$extra" ] || continue
  case "$(basename "$extra")" in bench_move|bench_mindialog) continue ;; esac
  (cd "$build" && "$extra" 2>/dev/null)
done
