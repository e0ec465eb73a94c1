#!/usr/bin/env bash
# Installs what the project needs, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test, the fuzz corpus replays
# among them, on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset test
cmake --build --preset test
export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -noreset: the server must not regenerate whenever its last client leaves,
# or test processes that connect at that moment are dropped.
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ctest --preset test
