#!/usr/bin/env bash
# Makes the small media files the tests and the benchmark use, in the folder
# given (created if needed), with Debian's ffmpeg command line.
#
# Movies: 10 frames at 25 frames per second, 160x120. Frame N shows a red
# top-left quarter (220,20,20), a blue top-right quarter (20,20,220) and a
# grey bottom half of level 20 + 20*N, so a decoded pixel tells the frame.
#   movie.avi  MPEG-4 part 2 video, 16-bit PCM sound (440 Hz)
#   movie.asf  wmv2 video, wmav2 sound
#   movie.mpg  MPEG-1 video, MPEG audio layer 2 sound
#   movie.mov  QuickTime animation (lossless), no sound
# Sounds, 0.5 s of a 440 Hz tone at 44100 Hz unless told otherwise:
#   mono.wav stereo.wav mono.mp3 stereo.mp3 mono.aif stereo.aif
#   tone.mid   a standard MIDI file: one note, half a second
#   six.wav    six channels (5.1), 48000 Hz, 24-bit PCM
# A longer movie: movie3s.avi, 3 s at 25 frames per second, 160x120 MPEG-4,
# no sound.
# Pictures: seq/frame1.png ... frame5.png and seqbmp/pic1.bmp ... pic3.bmp
#
# With --bench DIR, makes bench640.avi only: 100 frames of 640x480 MPEG-4.
set -euo pipefail

bench=0
if [ "${1:-}" = "--bench" ]; then bench=1; shift; fi
out=${1:?usage: make-media-fixtures.sh [--bench] DIR}
mkdir -p "$out"
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

if [ $bench = 1 ]; then
  "${ff[@]}" -f lavfi -i "testsrc2=size=640x480:rate=25:duration=4" \
    -c:v mpeg4 -q:v 4 -g 25 -an "$out/bench640.avi"
  exit 0
fi

pattern="color=c=black:s=160x120:r=25:d=0.4,format=rgb24,geq=r='if(lt(Y,H/2),if(lt(X,W/2),220,20),20+20*N)':g='if(lt(Y,H/2),20,20+20*N)':b='if(lt(Y,H/2),if(lt(X,W/2),20,220),20+20*N)'"
tone="sine=frequency=440:sample_rate=44100:duration=0.4"

"${ff[@]}" -f lavfi -i "$pattern" -f lavfi -i "$tone" -c:v mpeg4 -q:v 2 -g 5 -pix_fmt yuv420p \
  -c:a pcm_s16le "$out/movie.avi"
"${ff[@]}" -f lavfi -i "$pattern" -f lavfi -i "$tone" -c:v wmv2 -q:v 2 -g 5 -pix_fmt yuv420p \
  -c:a wmav2 -b:a 64k "$out/movie.asf"
"${ff[@]}" -f lavfi -i "$pattern" -f lavfi -i "$tone" -c:v mpeg1video -q:v 2 -g 5 -pix_fmt yuv420p \
  -c:a mp2 -b:a 128k -f mpeg "$out/movie.mpg"
"${ff[@]}" -f lavfi -i "$pattern" -c:v qtrle -pix_fmt rgb24 "$out/movie.mov"

half="sine=frequency=440:sample_rate=44100:duration=0.5"
for ch in mono stereo; do
  # Stereo carries the tone at the same level on both sides.
  af="anull"; [ $ch = stereo ] && af="pan=stereo|c0=c0|c1=c0"
  "${ff[@]}" -f lavfi -i "$half" -af "$af" -c:a pcm_s16le "$out/$ch.wav"
  "${ff[@]}" -f lavfi -i "$half" -af "$af" -c:a libmp3lame -b:a 128k "$out/$ch.mp3"
  "${ff[@]}" -f lavfi -i "$half" -af "$af" -c:a pcm_s16be -f aiff "$out/$ch.aif"
done

"${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.5" \
  -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -c:a pcm_s24le "$out/six.wav"
"${ff[@]}" -f lavfi -i "testsrc2=size=160x120:rate=25:duration=3" -c:v mpeg4 -q:v 4 -g 25 -an "$out/movie3s.avi"

# MIDI, format 0, 96 ticks a quarter at the default 120 beats a minute:
# note on C4, 96 ticks (0.5 s), note off, end of track.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' >"$out/tone.mid"
printf 'MTrk\x00\x00\x00\x0c\x00\x90\x3c\x64\x60\x80\x3c\x40\x00\xff\x2f\x00' >>"$out/tone.mid"

mkdir -p "$out/seq" "$out/seqbmp"
for i in 1 2 3 4 5; do
  "${ff[@]}" -f lavfi -i "color=c=0x$(printf '%02x' $((i * 40)))2040:s=32x24:d=0.04" -frames:v 1 "$out/seq/frame$i.png"
done
for i in 1 2 3; do
  "${ff[@]}" -f lavfi -i "color=c=0x20$(printf '%02x' $((i * 60)))40:s=32x24:d=0.04" -frames:v 1 -pix_fmt bgr24 "$out/seqbmp/pic$i.bmp"
done
