#!/usr/bin/env bash
# A person's walk through the editor on a private virtual X server, as real
# mouse and keyboard input (XTest), leaving a screenshot of each step for a
# person to look at:
#   tools/walk-editor.sh [build folder] [screenshot folder]
# (defaults build/release and build/<...>/walk). Steps: start on a copy of
# the sample project; make a picture material with the material creation
# window's first button (its editor is filled in through the mouse and the
# keyboard), which places it at the current frame; key it at two frames
# through the key dialog; play a second in the frame editor; make the star
# the background with the background editor; look at the project settings; save with Ctrl+S; close; start again on the
# saved project.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build/release}" && pwd)"
shots="${2:-$build/walk}"
mkdir -p "$shots"
shots="$(cd "$shots" && pwd)"
[ -x "$build/Velmoria" ] && [ -x "$build/tools/vel_input" ] && [ -x "$build/tools/vel_grab_screen" ] || {
  echo "build $build first (the editor, tools/vel_input and tools/vel_grab_screen)" >&2
  exit 1
}
export VEL_WALK_BUILD="$build" VEL_WALK_SHOTS="$shots"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# A sanitizer build reports the libraries' own leaks as the tests do.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -euo pipefail -c '
  build="$VEL_WALK_BUILD"; shots="$VEL_WALK_SHOTS"
  input="$build/tools/vel_input"; grab="$build/tools/vel_grab_screen"
  home="$(mktemp -d)"
  trap "rm -rf \"$home\"" EXIT
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
  cp "$build/Sample.vlm" "$home/walk.vlm"
  cp "$build/SampleMedia/star.bmp" "$home/star.bmp"
  # Every message box takes its "No" (or only) button.
  export VEL_TEST_MODAL_ANSWER=7

  field() { echo "$1" | cut -d" " -f"$2"; }
  # The centre of a control at dialog units (x, y, width, height) of the
  # window line $1, with the pixels of a dialog unit measured on the
  # creation window (191 x 29 units).
  at() {
    local line="$1" x="$2" y="$3" w="$4" h="$5"
    local wx wy; wx=$(field "$line" 2); wy=$(field "$line" 3)
    echo $(( wx + (2 * x + w) * unitx / 2000 )) $(( wy + (2 * y + h) * unity / 2000 ))
  }
  step() { sleep "${2:-1}"; "$grab" "$shots/$1.png"; echo "$shots/$1.png"; }

  start() {
    "$build/Velmoria" "$home/walk.vlm" > "$home/editor.log" 2>&1 &
    editor=$!
    main=$("$input" wait $editor "walk - Velmoria" 30)
    create=$("$input" wait $editor "素材生成" 10)
    frames=$("$input" wait $editor "フレーム エディター" 10)
    unitx=$(( $(field "$create" 4) * 1000 / 191 )); unity=$(( $(field "$create" 5) * 1000 / 29 ))
  }
  finish() {
    "$input" close $(field "$main" 1)
    for i in $(seq 50); do kill -0 $editor 2>/dev/null || break; sleep 0.2; done
    if kill -0 $editor 2>/dev/null; then echo "the editor did not end" >&2; kill $editor; exit 1; fi
    wait $editor || { echo "the editor ended with a failure:" >&2; tail -30 "$home/editor.log" >&2; exit 1; }
  }

  start
  step 01-start 2
  # The picture button, the first of the creation window.
  "$input" click $(at "$create" 1 1 27 27)
  bmp=$("$input" wait $editor "画像 ｴﾃﾞｨﾀ" 10)
  step 02-picture-editor
  "$input" click $(at "$bmp" 40 23 124 12)
  "$input" type "$home/star.bmp"
  "$input" key 0xFF09
  step 03-picture-chosen
  "$input" click $(at "$bmp" 96 212 50 14)
  step 04-placed 2
  # Key the new placement (row 0, selected) at two frames: step the
  # timeline forward with the button of the frame editor, open the key dialog
  # with its key button and type a new position (the question whether to
  # make a key there takes its OK).
  keyat() {
    local steps="$1" x="$2" y="$3" shot="$4"
    for i in $(seq "$steps"); do "$input" click $(at "$frames" 14 0 14 14); sleep 0.1; done
    "$input" click $(at "$frames" 164 0 14 14)
    local dlg; dlg=$("$input" wait $editor "画像 キー 編集" 10)
    "$input" click $(at "$dlg" 24 52 34 12); "$input" key 0x61 ctrl; "$input" type "$x"
    "$input" click $(at "$dlg" 74 52 34 12); "$input" key 0x61 ctrl; "$input" type "$y"
    step "$shot"
    "$input" click $(at "$dlg" 120 224 50 14)
    sleep 1
  }
  keyat 10 40 30 05-key-first
  keyat 20 400 300 06-key-second
  step 07-keyed 1
  # Play for a second and stop, with the buttons of the frame editor.
  "$input" click $(at "$frames" 28 0 14 14)
  step 08-playing 1
  "$input" click $(at "$frames" 42 0 14 14)
  # The background: the last button of the creation window opens its
  # editor on the picture page (the background of the sample is a picture),
  # which takes the star.
  "$input" click $(at "$create" 163 1 27 27)
  bk=$("$input" wait $editor "背景 ｴﾃﾞｨﾀ" 10)
  step 09-background-editor
  "$input" click $(at "$bk" 11 54 170 12); "$input" key 0x61 ctrl; "$input" type "$home/star.bmp"; "$input" key 0xFF09
  step 10-background-picture 2
  "$input" click $(at "$bk" 117 194 50 14)
  step 11-background-set 2
  # The project settings with Ctrl+W, looked at and left with Escape.
  "$input" focus $(field "$main" 1)
  "$input" key 0x77 ctrl
  settings=$("$input" wait $editor "ﾌﾟﾛｼﾞｪｸﾄ 設定" 10)
  step 12-settings
  "$input" key 0xFF1B
  # Save with Ctrl+S on the main window.
  "$input" focus $(field "$main" 1)
  "$input" key 0x73 ctrl
  step 13-saved 1
  finish
  cmp -s "$build/Sample.vlm" "$home/walk.vlm" && { echo "the project was not saved" >&2; exit 1; }

  start
  step 14-reopened 2
  finish
'
echo "screenshots: $shots"
