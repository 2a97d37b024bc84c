#!/usr/bin/env bash
# Renders every sound into assets/audio: gen-synth writes WAV files, which are then encoded as Ogg Vorbis (a fifth of
# the size; the short ones decode on the loading thread while the window opens). Clips with an attack on their first
# frames stay WAV: Vorbis smears the attack back onto frame 0, a click the assets test refuses.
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
keep_wav=" button_1 button_2 clap_2 coins_1 coins_add_1 coins_add_2 coins_add_3 coins_removed table_click_1 "
keep_wav+="table_click_2 target_locked_1 target_unlocked toggle_off toggle_on "
for wav in "$tmp"/*.wav; do
  name=$(basename "$wav" .wav)
  [[ "$keep_wav" == *" $name "* ]] && continue
  quality=5
  [ "$name" = music_calm ] && quality=3
  oggenc -Q -q "$quality" -s 1 -o "$tmp/$name.ogg" "$tmp/$name.wav"
  rm "$tmp/$name.wav"
done
rm -f "$out"/*.wav "$out"/*.ogg
cp "$tmp"/*.wav "$tmp"/*.ogg "$out"/
ls -l "$out" | awk 'NR > 1 { total += $5 } END { printf "assets/audio: %.2f MB\n", total / 1048576 }'
