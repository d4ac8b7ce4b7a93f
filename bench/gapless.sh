#!/usr/bin/env bash
# Listens to the player going from one song to the next, as a user hears it: records the monitor
# of a PulseAudio null sink while the player plays a play order of three tone files whose lengths
# are not whole seconds, and prints how much of each file was heard, the silence between them,
# any dropout inside a file, and the largest step between two samples against the tone's own.
# The same files played by mpv with --gapless-audio=yes give the reference.
# Usage: bash bench/gapless.sh [build folder] [player|mpv] [mixed|wav|join]
#   mixed: 2.7 s MP3, 1.3 s FLAC, 0.6 s WAV (440, 660, 880 Hz); wav: the same three as 48 kHz
#   WAV; join: one 880 Hz tone cut into two WAV files at 1.7 s, whose join must not show.
# As root on Debian (installs mpv, pulseaudio and xdotool when missing).
set -euo pipefail
build=${1:-build-ci}
who=${2:-player}
set=${3:-mixed}
for tool in mpv pulseaudio parec xdotool xvfb-run; do
  command -v "$tool" > /dev/null || {
    apt-get update -q
    apt-get install -y -q --no-install-recommends mpv pulseaudio pulseaudio-utils xdotool xvfb
  }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
player=""
trap 'kill $player 2> /dev/null || true; pulseaudio --kill 2> /dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=null rate=48000" \
  --load=module-native-protocol-unix 2> /dev/null
for _ in $(seq 50); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done

ff() { ffmpeg -loglevel error -y "$@"; }
tone() { echo "sine=frequency=$1:duration=$2:sample_rate=48000"; }
case "$set" in
  mixed | wav)
    # Three tones of lengths that are not whole seconds; "mixed" in three formats.
    exts=(wav wav wav)
    [ "$set" = mixed ] && exts=(mp3 flac wav)
    freqs=(440 660 880) lengths=(2.7 1.3 0.6) files=() tones=()
    for i in 0 1 2; do
      files+=("$work/$i.${exts[$i]}")
      ff -f lavfi -i "$(tone "${freqs[$i]}" "${lengths[$i]}")" "${files[$i]}"
      tones+=("${freqs[$i]}:${lengths[$i]}:${exts[$i]^^}")
    done ;;
  join)
    ff -f lavfi -i "$(tone 880 3)" "$work/whole.wav"
    ff -i "$work/whole.wav" -t 1.7 "$work/a.wav"
    ff -ss 1.7 -i "$work/whole.wav" "$work/b.wav"
    files=("$work/a.wav" "$work/b.wav")
    tones=(880:3.0:both-halves) ;;
  *) echo "unknown set $set" >&2; exit 2 ;;
esac
total=0
for s in "${tones[@]}"; do total=$(echo "$total + $(echo "$s" | cut -d: -f2)" | bc); done

record() { parec --device=null.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
  > "$work/sound.raw" & }
if [ "$who" = mpv ]; then
  record
  rec=$!
  sleep 0.5
  mpv --no-video --no-terminal --gapless-audio=yes --ao=pulse "${files[@]}"
  sleep 0.5
  kill $rec
else
  mkdir -p "$work/prog/Other" "$work/prog/PlayLists"
  cp "$build/dbMedia.mdb" "$work/prog/dbMedia.mdb"
  sql="BEGIN;"
  for i in "${!files[@]}"; do
    sql+="INSERT INTO tblSong VALUES ($((i + 1)), 'Tone $((i + 1))', 'Bench', '${files[$i]}', 0);"
  done
  python3 -c 'import sqlite3,sys; sqlite3.connect(sys.argv[1]).executescript(sys.argv[2] + "COMMIT;")' \
    "$work/prog/dbMedia.mdb" "$sql"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3> "$work/display" > /dev/null 2>&1 &
  xvfb=$!
  trap 'kill $player $xvfb 2> /dev/null || true; pulseaudio --kill 2> /dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb JUKORA_MPV_OPTIONS="ao=pulse ${GAPLESS_MPV_EXTRA:-}"
  export JUKORA_WEB_HOST=/nonexistent/jukora-web
  source "$here/../scripts/player_window.sh"
  start_player_window "$build" "$work/prog" "$work/player.log"
  record
  rec=$!
  sleep 0.5
  # Double-click the first line of the track list: the play order is the list, from its top.
  xdotool mousemove $((X + 4000 / 15)) $((Y + 4250 / 15))
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  sleep "$(echo "$total + 1.5" | bc)"
  import -window root "$work/shot.png" 2> /dev/null && cp "$work/shot.png" /tmp/gapless-shot.png || true
  kill $rec $player
  wait $player 2> /dev/null || true
fi
wait $rec 2> /dev/null || true
python3 "$here/gapless_measure.py" "$work/sound.raw" "${tones[@]}"
