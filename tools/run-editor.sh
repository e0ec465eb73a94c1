#!/usr/bin/env bash
# Installs what the project needs, builds the release build and starts the
# editor on the sample project (build/release/Sample.vlm, made by the build
# beside the editor): on the display in $DISPLAY until the user closes it,
# or, with no display, on a virtual one for a few seconds, leaving a
# screenshot of the main window whose path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
cd build/release
if [ -n "${DISPLAY:-}" ]; then
  exec ./Velmoria "$PWD/Sample.vlm"
fi

# No display: a virtual one and a screenshot. Nobody can answer the first
# start's questions there, so every box takes its "No" (or only) button.
shot="$PWD/Velmoria-screen.png"
rm -f "$shot"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -c '
  VEL_TEST_MODAL_ANSWER=7 ./Velmoria "$PWD/Sample.vlm" &
  editor=$!
  sleep "${VEL_SHOW_SECONDS:-5}"
  if ! kill -0 "$editor" 2>/dev/null; then
    status=0
    wait "$editor" || status=$?
    echo "the editor ended by itself (exit status $status) before the screenshot" >&2
    exit 1
  fi
  ./tools/vel_grab_screen "$1" || echo "no screenshot could be taken" >&2
  kill "$editor"
  wait "$editor" || true
' run-editor "$shot" || true
if [ -f "$shot" ]; then
  echo "screenshot: $shot"
else
  exit 1
fi
