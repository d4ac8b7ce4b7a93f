# Shared by the start-up measurements: a virtual X display of their own, a library of 32,767
# songs made from the build's empty library, and the peak memory of a process. Sourced, with
# $build and $work set by the caller.

# Starts Xvfb on a display it finds free and points the player at it; $xvfb is its pid and
# $display its name. Each call starts one more server.
start_display() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start within 5 s" >&2; return 1; }
  display=:$(cat "$work/display")
  export DISPLAY=$display QT_QPA_PLATFORM=xcb JUKORA_MPV_OPTIONS=ao=null
}

# Writes the full library (32,767 songs, 3,000 artists) to the file $1.
make_full_library() {
  cp "$build/dbMedia.mdb" "$1"
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany("INSERT INTO tblSong VALUES (?, ?, ?, ?, 0)",
               ((i, "Title %d" % i, "Artist %d" % (i % 3000), "/music/song%d.mp3" % i)
                for i in range(1, 32768)))
db.commit()
PY
}

# Builds the program that times the main window's map, when the build folder lacks it.
need_map_watch() {
  [ -x "$build/jukora-map-watch" ] || cmake --build "$build" --target jukora-map-watch >/dev/null
}

# Starts a program (the player and its arguments) on $DISPLAY and prints "<pid> <ms>" once the
# player's main window is mapped, the milliseconds from the start; nothing when no window came
# within 10 s (the program is then ended).
start_mapped() { "$build/jukora-map-watch" "Jukora - V2.1" 10000 "$@" || true; }

# The processes under $1, children first and then theirs.
descendants() { for c in $(pgrep -P "$1" || true); do echo "$c"; descendants "$c"; done; }

hwm() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
