#!/usr/bin/env bash
# What the player costs on the sound path of a desktop, measured in one run and summed up in a
# table beside each figure's target, with PASS or FAIL:
# - CPU while playing: the player (main window shown under Xvfb, the tick running) and
#   "mpv --no-video" play the same 192 kb/s MP3 at the same time, so that both see the same
#   machine; a player on a library of the song alone and one on 32,767 songs play beside them.
#   Each round's CPU is divided by mpv's of the same window and the median of these ratios is
#   compared (a 20 s window varies by a tenth on a virtual machine from one to the next).
# - Wake-ups a second of the players' threads while playing, against mpv's, and while stopped
#   with the window shown: after a fresh start with nothing played, and after a short song named
#   on the command line has ended by itself. A wake-up is a context switch of a thread
#   (voluntary and not, from /proc/<pid>/task/*/status); the busiest threads are named.
# - The peak memory (VmHWM) of each playing player.
# - The time from the start to the main window's map as the X server reports it
#   (jukora-map-watch), for both libraries: three starts a round, the last of them the fresh
#   start above.
# - The memory (PSS, summed over the player and every process under it) a few seconds after a
#   start with the web host beside the player (jukora-web of the build folder), and the number
#   of those processes. Everywhere else the web host points nowhere, so that only the player is
#   measured.
# Each player has a D-Bus session bus of its own, as on a desktop, and a program folder of its
# own. CPU (time on a core, in ns) and wake-ups are counted per thread from readings once a
# second: a thread that ends within the window is counted up to the reading before, and said so.
# With jukora-loop-floor in the build folder (target "benchmarks"), an empty Qt window with a
# 10 ms timer runs beside the playing programs, for reference: the floor under any Qt program.
# Usage: bash bench/cpu_compare.sh [build folder] [seconds] [rounds] [audio output] [item]
#   build folder: holds Jukora, dbMedia.mdb, jukora-web and jukora-map-watch (built with cmake
#   when missing), e.g. build-ci (the default) or a copy of an older build's programs.
#   seconds: the measured window (20); rounds: how many (3); the playing and the stopped
#   players are measured in rounds of their own.
#   audio output: pulse (the default: a PulseAudio server of its own with a null sink, started
#   here: the path the sound takes on a desktop) or null (mpv's null output).
#   item: song (the default), or video: a 640x360, 25 fps library video that the player shows in
#   its pinned video window, against "mpv --vo=x11" showing the same file.
# As root on Debian (installs mpv, pulseaudio, sqlite3, Xvfb and dbus-daemon when missing).
# Everything it starts is ended when it ends, however it ends. Takes about
# 2 × rounds × (seconds + 12) s plus half a minute.
set -euo pipefail
build=${1:-build-ci}
seconds=${2:-20}
rounds=${3:-3}
ao=${4:-pulse}
item=${5:-song}
case $ao in pulse | null) ;; *) echo "audio output: pulse or null, not $ao" >&2; exit 2 ;; esac
case $item in song | video) ;; *) echo "item: song or video, not $item" >&2; exit 2 ;; esac
for file in Jukora dbMedia.mdb; do
  [ -e "$build/$file" ] || { echo "$build/$file is missing" >&2; exit 2; }
done
for tool in mpv sqlite3 Xvfb pactl dbus-daemon; do
  command -v "$tool" > /dev/null || { apt-get update -q && apt-get install -y -q --no-install-recommends \
    mpv sqlite3 xvfb pulseaudio pulseaudio-utils dbus-daemon; }
done
work=$(mktemp -d)
xvfbs=() # every X server started here
buses=() # "address pid" of every session bus started here
own=()   # every program started here
pulse="" # set once the sound server of this script runs
source "$(dirname "$0")/startup_common.sh"

alive() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2> /dev/null)" != Z ]; }
# Ends the given programs and every process under them: asked first, killed after 3 s.
stop() {
  local all=() p left
  for p in "$@"; do all+=("$p" $(descendants "$p")); done
  [ ${#all[@]} -gt 0 ] || return 0
  kill "${all[@]}" 2> /dev/null || true
  for _ in $(seq 30); do
    left=""
    for p in "${all[@]}"; do alive "$p" && left=yes; done
    [ -n "$left" ] || return 0
    sleep 0.1
  done
  kill -9 "${all[@]}" 2> /dev/null || true
}
cleanup() {
  stop "${own[@]}"
  # A player this script started but had not yet noted ends with its display.
  kill "${xvfbs[@]}" 2> /dev/null || true
  for b in "${buses[@]}"; do kill "${b#* }" 2> /dev/null || true; done
  [ -z "$pulse" ] || pulseaudio --kill 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
echo "load at start (/proc/loadavg): $(cat /proc/loadavg)"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ "$ao" = pulse ]; then
  pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=null" \
    --load=module-native-protocol-unix 2> /dev/null
  pulse=yes
  for _ in $(seq 50); do timeout 5 pactl info > /dev/null 2>&1 && break; sleep 0.1; done
  timeout 5 pactl info > /dev/null 2>&1 || { echo "PulseAudio did not start within 5 s" >&2; exit 1; }
fi
need_map_watch
# Four displays: the players side by side, and mpv's video or the empty Qt window. Each player
# has a session bus of its own, as on a desktop, where it offers its media player service.
displays=()
for _ in 1 2 3 4; do start_display; xvfbs+=("$xvfb"); displays+=("$display"); done
for _ in 1 2 3; do
  buses+=("$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd ' ')")
done
export JUKORA_MPV_OPTIONS="ao=$ao" JUKORA_WEB_HOST=/nonexistent/jukora-web

length=$((seconds + 30))
song=$work/song.mp3
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=$length" -ac 2 -ar 44100 -b:a 192k "$song"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=660:duration=3" -ac 2 -ar 44100 -b:a 192k "$work/short.mp3"
if [ "$item" = video ]; then
  file=$work/clip.mpg
  ffmpeg -loglevel error -y -f lavfi -i "testsrc=duration=$length:size=640x360:rate=25" \
    -f lavfi -i "sine=frequency=440:duration=$length" -c:v mpeg1video -q:v 4 -c:a mp2 -shortest "$file"
  other=(--vo=x11)
else
  file=$song
  other=(--no-video)
fi
# The libraries: the played item alone, and 32,767 songs whose first is the played item.
cp "$build/dbMedia.mdb" "$work/one.mdb"
sqlite3 "$work/one.mdb" "INSERT INTO tblSong (songid, Title, artist, filepath) VALUES (1, 'Tone', 'Test', '$file')"
make_full_library "$work/full.mdb"
sqlite3 "$work/full.mdb" "UPDATE tblSong SET Title = 'Tone', filepath = '$file' WHERE songid = 1"

# A program folder of its own for each player, with a copy of the library $2 ($1 names it).
folder() {
  mkdir -p "$work/$1/Other" "$work/$1/PlayLists"
  cp "$work/$2.mdb" "$work/$1/dbMedia.mdb"
  echo "$work/$1"
}
# Starts the player on display and bus number $1, program folder $2, with the arguments after;
# sets $pid and $shown (ms to the window's map), both empty when no window came. Its error
# output goes to errors.log in its program folder, except with $timed set: the time to the map
# is then the player's own start alone, with no shell before it.
player() {
  local d=${displays[$1]} bus=${buses[$1]% *} f=$2 run
  shift 2
  run=(sh -c 'exec "$0" "$@" 2> "$JUKORA_PROGRAM_FOLDER/errors.log"' "$build/Jukora")
  [ -z "${timed:-}" ] || run=("$build/Jukora")
  pid="" shown=""
  read -r pid shown < <(DISPLAY=$d DBUS_SESSION_BUS_ADDRESS=$bus JUKORA_PROGRAM_FOLDER=$f \
    start_mapped "${run[@]}" "$@") || true
  [ -z "$pid" ] || { own+=("$pid"); echo "$f" > "$work/folder-$pid"; }
}
# Whether process $1 has an unpaused sound stream on the sound server.
streaming() {
  timeout 5 pactl list sink-inputs 2> /dev/null | awk -v RS= -v p="application.process.id = \"$1\"" '
    index($0, p) && /Corked: no/ { found = 1 } END { exit !found }'
}
# One line per thread of process $1: tid, CPU time in ns, context switches, name.
reading() {
  local t ns
  for t in /proc/"$1"/task/*; do
    read -r ns _ 2> /dev/null < "$t/schedstat" || continue
    awk -F '\t' -v tid="${t##*/}" -v ns="$ns" '/^Name:/ { n = $2 } /ctxt_switches/ { s += $2 }
      END { print tid, ns, s, n }' "$t/status" 2> /dev/null || true
  done
}
# From the readings $1 of a window of $3 ns, each line led by the reading's number (0 the first,
# $2 the last): "<% of a core>|<wake-ups a second>|<the busiest threads>|<threads that
# ended within the window>". A thread counts from the first reading it is in (or from its
# start) to the last: one that ends loses at most its last second.
compare() {
  awk -v last="$2" -v s="$3" 'BEGIN { s /= 1e9 } { t = $2; if ($1 == 0) { ns0[t] = $3; sw0[t] = $4 }
      ns[t] = $3; sw[t] = $4; at[t] = $1; name[t] = $5; for (i = 6; i <= NF; i++) name[t] = name[t] " " $i }
    END {
      for (t in ns) { cpu += ns[t] - ns0[t]; w = sw[t] - sw0[t]; total += w; by[name[t]] += w; ended += at[t] < last }
      printf "%.2f|%.1f|", cpu / 1e7 / s, total / s
      for (k = 0; k < 3; k++) {
        best = ""; for (n in by) if (best == "" || by[n] > by[best]) best = n
        if (best == "" || by[best] / s < 0.05) break
        printf "%s%s %.1f", (k ? ", " : ""), best, by[best] / s; delete by[best]
      }
      print "|" ended + 0
    }' "$1"
}
# Takes readings of the processes named in $@ (label=pid) once a second for $seconds and writes
# each comparison, over the time between its first and last reading, to $work/<label>; for a
# process that ends within the window, "none|none|ended within the window|0", and what it wrote
# last on its error output is shown.
measure() {
  local m i
  for m in "$@"; do rm -f "$work/${m%%=*}.gone"; done
  for i in $(seq 0 "$seconds"); do
    [ "$i" = 0 ] || sleep 1
    for m in "$@"; do
      [ ! -e "$work/${m%%=*}.gone" ] || continue
      [ "$i" -gt 0 ] || : > "$work/${m%%=*}.readings"
      if ! alive "${m#*=}"; then
        : > "$work/${m%%=*}.gone"
        echo "  round $round: ${m%%=*} (pid ${m#*=}) ended within the window; its last error output:"
        tail -5 "$(cat "$work/folder-${m#*=}" 2> /dev/null)/errors.log" 2> /dev/null | sed 's/^/    /' || true
        continue
      fi
      [ "$i" != 0 ] || date +%s%N > "$work/${m%%=*}.start"
      [ "$i" != "$seconds" ] || date +%s%N > "$work/${m%%=*}.end"
      reading "${m#*=}" | sed "s/^/$i /" >> "$work/${m%%=*}.readings"
    done
  done
  for m in "$@"; do
    [ ! -e "$work/${m%%=*}.gone" ] || { echo "none|none|ended within the window|0" >> "$work/${m%%=*}"; continue; }
    compare "$work/${m%%=*}.readings" "$seconds" \
      "$(($(cat "$work/${m%%=*}.end") - $(cat "$work/${m%%=*}.start")))" >> "$work/${m%%=*}"
  done
}
# Field $2 of the last comparison of $1, and the whole of it for round $round.
last() { tail -1 "$work/$1" | cut -d '|' -f "$2"; }
say() {
  [ "$(last "$1" 1)" != none ] || return 0
  echo "  round $round, $1: CPU $(last "$1" 1) % of a core, $(last "$1" 2) wake-ups/s ($(last "$1" 3))"
  [ "$(last "$1" 4)" = 0 ] || echo "    $(last "$1" 4) of its threads ended within the window (counted to the second before)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b > 0) printf "%.2f\n", a / b; else print "none" }'; }
mib() { awk -v k="$(hwm "$1")" 'BEGIN { printf "%.1f\n", k / 1024 }'; }
for f in peak-one peak-full map-one map-full ratio-one ratio-full; do : > "$work/$f"; done

echo "Playing: $item, audio output $ao, rounds of $seconds s"
for round in $(seq "$rounds"); do
  player 0 "$(folder "play-one-$round" one)" "$file"; one=$pid
  player 1 "$(folder "play-full-$round" full)" "$file"; full=$pid
  [ -n "$one" ] && [ -n "$full" ] || { echo "a playing player's window did not come within 10 s" >&2; exit 1; }
  DISPLAY=${displays[2]} mpv "${other[@]}" --ao="$ao" --no-terminal "$file" > /dev/null 2>&1 &
  music=$!; own+=("$music")
  floor=""
  if [ -x "$build/jukora-loop-floor" ]; then
    DISPLAY=${displays[3]} "$build/jukora-loop-floor" "$work" > /dev/null 2>&1 &
    floor=$!; own+=("$floor")
  fi
  sleep 5
  measure one="$one" full="$full" mpv="$music" ${floor:+floor="$floor"}
  for m in one full; do
    if alive "${!m}"; then mib "${!m}"; else echo none; fi >> "$work/peak-$m"
  done
  for m in one full mpv ${floor:+floor}; do say "$m"; done
  for m in one full; do
    if [ "$(last "$m" 1)" = none ] || [ "$(last mpv 1)" = none ]; then echo none; else
      ratio "$(last "$m" 1)" "$(last mpv 1)"; fi >> "$work/ratio-$m"
  done
  echo "  round $round, CPU x mpv: one song $(tail -1 "$work/ratio-one"), 32,767 songs $(tail -1 "$work/ratio-full")"
  echo "  round $round, peak memory: one song $(tail -1 "$work/peak-one") MiB," \
    "32,767 songs $(tail -1 "$work/peak-full") MiB, mpv $(mib "$music") MiB"
  stop "$one" "$full" "$music" $floor
  wait "$music" $floor 2> /dev/null || true
  own=()
done

echo "Stopped, window shown: rounds of $seconds s"
for round in $(seq "$rounds"); do
  # The short song plays to its end first, so that the fresh starts below are timed on a
  # machine where nothing plays.
  player 0 "$(folder "ended-$round" one)" "$work/short.mp3"; ended=$pid
  heard=""
  sleep 1
  [ "$ao" != pulse ] || [ -z "$ended" ] || ! streaming "$ended" || heard=yes
  sleep 7 # the rest of the 3 s song, and a few seconds past its end
  [ "$ao" != pulse ] || [ -z "$ended" ] || ! streaming "$ended" ||
    echo "  round $round: the short song's player still sends sound (an unpaused stream) after its end"
  # The window's time to screen varies by a fifth from one start to the next: two more starts a
  # round for each library, each ended once its window is there.
  for k in 1 2; do
    for m in one full; do
      timed=yes player 1 "$(folder "start-$m-$round-$k" "$m")"
      echo "${shown:-none}" >> "$work/map-$m"
      [ -z "$pid" ] || stop "$pid"
    done
  done
  timed=yes player 1 "$(folder "fresh-one-$round" one)"; fresh=$pid
  echo "${shown:-none}" >> "$work/map-one"
  timed=yes player 2 "$(folder "fresh-full-$round" full)"; freshfull=$pid
  echo "${shown:-none}" >> "$work/map-full"
  [ -n "$ended" ] && [ -n "$fresh" ] && [ -n "$freshfull" ] ||
    { echo "a stopped player's window did not come within 10 s" >&2; exit 1; }
  sleep 3
  measure ended="$ended" fresh="$fresh" freshfull="$freshfull"
  for m in fresh freshfull ended; do say "$m"; done
  echo "  round $round, window on screen: one song $(tail -3 "$work/map-one" | paste -sd ' ') ms," \
    "32,767 songs $(tail -3 "$work/map-full" | paste -sd ' ') ms"
  [ "$ao" != pulse ] || [ -n "$heard" ] || echo "  round $round: the short song's player sent no sound while it played"
  stop "$ended" "$fresh" "$freshfull"
  own=()
done

echo "Start with the web host beside the player (one song, 10 s after the window)"
host=$build/jukora-web
[ -x "$host" ] || echo "  $host is missing: the player runs without its web host"
JUKORA_WEB_HOST=$host player 0 "$(folder web one)"
[ -n "$pid" ] || { echo "the player's window did not come within 10 s" >&2; exit 1; }
sleep 10
children=$(descendants "$pid")
pss_of() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2> /dev/null || echo 0; }
own_pss=$(pss_of "$pid")
pss=$own_pss
for p in $children; do pss=$((pss + $(pss_of "$p"))); done
count=$(echo $children | wc -w)
names=$(for p in $children; do cat "/proc/$p/comm" 2> /dev/null; done | sort | uniq -c | awk '{ printf "%s%s × %s", (NR > 1 ? ", " : ""), $1, $2 }')
echo "  PSS $((pss / 1024)) MiB (the player $((own_pss / 1024)) MiB), child processes: $count${names:+ ($names)}"
stop "$pid"
own=()

# The summary: the median of the rounds, its target and whether it is met.
median() { { grep -E '^[0-9.]+$' || true; } | sort -g | awk '{ v[NR] = $1 } END { if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "none" }'; }
field() { cut -d '|' -f "$2" "$work/$1" | median; }
# The busiest threads of the round whose wake-ups are the median.
threads() { grep '^[0-9]' "$work/$1" | sort -t '|' -k 2 -g | awk -F '|' '{ v[NR] = $3 } END { print v[int((NR + 1) / 2)] }'; }
row() { # figure, measured, target (empty: none), met (1 or 0)
  local result=-
  [ -z "$3" ] || { [ "$4" = 1 ] && result=PASS || result=FAIL; }
  printf '%-48s %-30s %-10s %s\n' "$1" "$2" "${3:--}" "$result"
}
atmost() { awk -v a="$1" -v b="$2" 'BEGIN { print ((a ~ /^[0-9.]+$/ && a + 0 <= b + 0) ? 1 : 0) }'; }
echo
echo "Summary: $build, $item, audio output $ao, medians of the rounds ($rounds of $seconds s)"
printf '%-48s %-30s %-10s %s\n' Figure Measured Target Result
mpv_cpu=$(field mpv 1)
for m in one full; do
  label=$([ $m = one ] && echo "one song" || echo "32,767 songs")
  x=$(median < "$work/ratio-$m")
  row "CPU playing, $label, x mpv" "$x ($(field $m 1) % vs $mpv_cpu %)" "<= 1.05" "$(atmost "$x" 1.05)"
done
row "Wake-ups/s playing, mpv" "$(field mpv 2)" "" ""
for m in one full; do
  label=$([ $m = one ] && echo "one song" || echo "32,767 songs")
  row "Wake-ups/s playing, $label" "$(field $m 2) ($(ratio "$(field $m 2)" "$(field mpv 2)") x mpv)" "" ""
  echo "    busiest: $(threads $m)"
done
for m in fresh freshfull ended; do
  case $m in
    fresh) label="fresh start, one song" ;;
    freshfull) label="fresh start, 32,767 songs" ;;
    ended) label="after a song ended" ;;
  esac
  row "Wake-ups/s stopped, $label" "$(field $m 2)" "<= 2" "$(atmost "$(field $m 2)" 2)"
  echo "    busiest: $(threads $m)"
done
p=$(median < "$work/peak-one"); row "Peak memory playing, one song" "$p MiB" "<= 86 MiB" "$(atmost "$p" 86)"
p=$(median < "$work/peak-full"); row "Peak memory playing, 32,767 songs" "$p MiB" "<= 90 MiB" "$(atmost "$p" 90)"
w=$(median < "$work/map-one"); row "Window on screen, one song" "$w ms" "<= 60 ms" "$(atmost "$w" 60)"
w=$(median < "$work/map-full"); row "Window on screen, 32,767 songs" "$w ms" "<= 60 ms" "$(atmost "$w" 60)"
row "PSS at start with the web host, all processes" "$((pss / 1024)) MiB (player $((own_pss / 1024)))" "" ""
row "Child processes at start" "$count" "0" "$(atmost "$count" 0)"
[ ! -s "$work/floor" ] || row "Empty Qt window, 10 ms timer: CPU, wake-ups/s" "$(field floor 1) %, $(field floor 2)" "" ""
for m in one full mpv fresh freshfull ended; do
  n=$(grep -c '^none' "$work/$m" || true)
  [ "$n" = 0 ] || echo "In $n of the $rounds rounds \"$m\" ended within the window: its figures are of the other rounds."
done
echo "load at end (/proc/loadavg): $(cat /proc/loadavg)"
