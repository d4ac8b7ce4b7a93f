# Shared by the scripts that drive the real player on a virtual display. Sourced.

# Starts the player ($1: the build folder, $2: its program folder, $3: its log file) and waits
# up to 10 s for its main window on screen. Sets $player (its pid), $main (the window) and the
# window's place X and Y; ends the script with the log when no window shows.
start_player_window() {
  JUKORA_PROGRAM_FOLDER="$2" "$1/Jukora" > "$3" 2>&1 &
  player=$!
  main=""
  for _ in $(seq 100); do
    main=$(xdotool search --onlyvisible --name '^Jukora - V2\.1$' 2> /dev/null | head -1) && [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || { echo "the player did not show its window" >&2; cat "$3" >&2; exit 1; }
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$main")"
}
