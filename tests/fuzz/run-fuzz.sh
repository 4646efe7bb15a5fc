#!/usr/bin/env bash
# Fuzzes every target of tests/fuzz for a bounded time each:
#   tests/fuzz/run-fuzz.sh [SECONDS per target, default 60] [TARGET ...]
# Builds the libFuzzer programs with clang into build-fuzz/ (instrumented,
# AddressSanitizer and UndefinedBehaviorSanitizer), runs each over a working
# copy of its corpus, prints runs, time and findings per target. An input that
# breaks a property or crashes is copied to tests/fuzz/found/TARGET/: commit
# it, and the replay test of every build runs it from then on.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
if ! command -v clang++ >/dev/null; then
  echo "clang is needed (apt-get install $(grep -v '^#' tests/fuzz/debian-packages.txt | xargs))" >&2
  exit 1
fi
all=$(sed -n 's/^yq_fuzz_target(\([a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
targets=${*:-$all}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DYQ_FUZZ=ON >/dev/null || exit 1
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' $targets) || exit 1

# Each target's longest input: at least its largest seed and 4 KiB, so that
# the Office reader's seeds (tens of KiB) are read whole and mutated as such.
max_len_of() {
  local largest
  largest=$(find "tests/fuzz/corpus/$1" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  largest=${largest:-0}
  echo $(( largest * 2 > 4096 ? largest * 2 : 4096 ))
}

status=0
printf '%-12s %10s %8s %s\n' target runs seconds findings
for t in $targets; do
  work=build-fuzz/fuzz-work/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/*
  log=$work/log.txt
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -max_len="$(max_len_of "$t")" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  found=$(ls "$work/artifacts" 2>/dev/null | wc -l)
  if [ "$found" -gt 0 ]; then
    mkdir -p "tests/fuzz/found/$t"
    cp "$work"/artifacts/* "tests/fuzz/found/$t/"
    status=1
  fi
  printf '%-12s %10s %8s %s\n' "$t" "${runs:-?}" "${took:-$seconds}" "$found (log: $log)"
done
exit $status
