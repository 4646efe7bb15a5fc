#!/usr/bin/env bash
# Sets up, builds and then runs the client (./setup.sh run) or every test
# headless (./setup.sh test: the suite, then the suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer; ./setup.sh sanitize runs
# only the second part). As root it first installs what is missing from
# debian-packages.txt, and for the tests also from debian-packages-test.txt.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

lists=(debian-packages.txt)
if [ "$mode" != run ]; then lists+=(debian-packages-test.txt); fi
mapfile -t packages < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests run headless, also from a desktop terminal: a display would let the
# video decoder probe the graphics drivers, whose libraries the leak checker
# then blames. Tests that need a window manager start their own display.
headless() {
  unset DISPLAY WAYLAND_DISPLAY
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$(nproc)"
}

# Debug at -O1 in its own folder: fast enough to run the whole suite, and a
# report of either sanitizer fails the test that caused it.
sanitize() {
  headless
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DYQ_SANITIZE=ON
  cmake --build build-asan -j"$(nproc)"
  cd build-asan
  local asan=abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp:print_suppressions=0
  # Tests labelled no-asan run the windows under X11 or an installed copy;
  # the headless tests check the same code here.
  ASAN_OPTIONS=$asan:detect_leaks=1 ctest --output-on-failure -j2 -LE 'webengine|no-asan|media'
  # Qt Multimedia's video window keeps its backing store past the window
  # when a video window closes: leak checks are off where videos play.
  ASAN_OPTIONS=$asan:detect_leaks=0 ctest --output-on-failure -j2 -L media
  # Chromium inside Qt WebEngine frees some of its own objects with a sized
  # delete of another size and keeps memory to the end: where the engine is
  # loaded, those two checks are off.
  ASAN_OPTIONS=$asan:detect_leaks=0:new_delete_type_mismatch=0 ctest --output-on-failure -j2 -L webengine
  cd ..
}

case "$mode" in
  run)
    build
    exec build/yanqiao/yanqiao
    ;;
  test)
    build
    # The benchmarks are built (not run) so that they cannot rot.
    cmake --build build -j"$(nproc)" --target benchmarks
    headless
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
    sanitize
    ;;
  sanitize)
    sanitize
    ;;
  *)
    echo "usage: ./setup.sh run|test|sanitize" >&2
    exit 2
    ;;
esac
