#!/usr/bin/env bash
# Renders every sound into assets/audio: gen-synth writes WAV files, which are then encoded as Ogg Vorbis (a fifth of
# the size; the short ones decode on the loading thread while the window opens). Each effect begins with a few ms of
# silence, where the encoder spreads a fast attack instead of onto frame 0; its LEAD_IN_FRAMES comment tells the
# game how much of it to drop, so the clip still starts on its attack.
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
lead_in=$("$build/gen-synth" --lead-in)
for wav in "$tmp"/*.wav; do
  name=$(basename "$wav" .wav)
  if [ "$name" = music_calm ]; then
    oggenc -Q -q 3 -s 1 -o "$tmp/$name.ogg" "$wav"
  else
    oggenc -Q -q 5 -s 1 -c "LEAD_IN_FRAMES=$lead_in" -o "$tmp/$name.ogg" "$wav"
  fi
  rm "$wav"
done
rm -f "$out"/*.wav "$out"/*.ogg
cp "$tmp"/*.ogg "$out"/
ls -l "$out" | awk 'NR > 1 { total += $5 } END { printf "assets/audio: %.2f MB\n", total / 1048576 }'
