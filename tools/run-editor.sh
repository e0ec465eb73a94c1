#!/usr/bin/env bash
# Installs what the project needs, builds the release build and starts the
# editor on the sample project. Until the editor is built, it plays the
# sample screen saver (build/release/Sample.scr) full screen instead: on the
# display in $DISPLAY until the user ends it (a key, or the mouse), or, with
# no display, on a virtual one for a few seconds, leaving a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
cd build/release
if [ -x ./Velmoria ]; then
  # The editor's first start opens ./Sample.vlm, made by the build beside it.
  exec ./Velmoria Sample.vlm
fi

echo "The editor is not built yet: playing the sample screen saver Sample.scr instead." >&2
if [ -n "${DISPLAY:-}" ]; then
  exec ./Sample.scr /s
fi

# No display: a virtual one, a few seconds of play, a screenshot, then Esc.
shot="$PWD/Sample-screen.png"
rm -f "$shot"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -c '
  ./Sample.scr /s &
  saver=$!
  sleep "${VEL_PLAY_SECONDS:-5}"
  if ! kill -0 "$saver" 2>/dev/null; then
    status=0
    wait "$saver" || status=$?
    echo "the saver ended by itself (exit status $status) before the screenshot" >&2
    exit 1
  fi
  ./tools/vel_grab_screen "$1" || echo "no screenshot could be taken" >&2
  ./tools/vel_send_key Escape || true
  # The saver ends at its next frame; a saver that does not is stopped.
  for _ in $(seq 50); do
    kill -0 "$saver" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$saver" 2>/dev/null; then
    echo "the saver did not end on Esc; stopping it" >&2
    kill "$saver"
  fi
  wait "$saver" || true
' run-saver "$shot" || true
if [ -f "$shot" ]; then
  echo "screenshot: $shot"
else
  exit 1
fi
