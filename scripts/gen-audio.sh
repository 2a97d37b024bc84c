#!/usr/bin/env bash
# Renders every sound into assets/audio: gen-synth writes WAV files, and the music and the clips of well over a
# second are then encoded as Ogg Vorbis (the rest stay WAV: they are short, and decode for free).
# Deterministic: a fixed stream serial number, so regenerating gives the same bytes.
#   scripts/gen-audio.sh [BUILD_DIR]    (default build)
set -euo pipefail
build=${1:-build}
out=assets/audio
command -v oggenc >/dev/null || { echo "error: oggenc not found (scripts/deps.sh installs vorbis-tools)" >&2; exit 1; }
cmake --build "$build" --target gen-synth >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/gen-synth" "$tmp"
long=(music_calm level_completed voice_cheer)
for name in "${long[@]}"; do
  quality=5
  [ "$name" = music_calm ] && quality=3
  oggenc -Q -q "$quality" -s 1 -o "$tmp/$name.ogg" "$tmp/$name.wav"
  rm "$tmp/$name.wav"
done
rm -f "$out"/*.wav "$out"/*.ogg
cp "$tmp"/*.wav "$tmp"/*.ogg "$out"/
ls -l "$out" | awk 'NR > 1 { total += $5 } END { printf "assets/audio: %.2f MB\n", total / 1048576 }'
