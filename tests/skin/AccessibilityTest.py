#!/usr/bin/python3
# The main window as a screen reader finds it: the real player on an X display, read over the
# desktop's accessibility bus (AT-SPI) with pyatspi, driven with xdotool's keys only.
#
# Usage: AccessibilityTest.py <Jukora binary> <empty library file>   (run under xvfb-run)
#
# The test starts a session bus of its own and the accessibility bus launcher on it; every wait
# is bounded, and every process it starts is ended by its id.
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

PLAYER, EMPTY_LIBRARY = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

BUTTON_ROLES = ("push button", "toggle button", "check box")


def wait_for(check, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = check()
        except Exception:  # the bus or the object may not be there yet
            result = None
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out after %s s waiting for %s" % (seconds, what))


def start_group(args, **kwargs):
    kwargs.setdefault("stdout", subprocess.DEVNULL)
    kwargs.setdefault("stderr", subprocess.DEVNULL)
    return subprocess.Popen(args, start_new_session=True, **kwargs)


def end_group(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(5)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True, timeout=10)


class MainWindowAccess(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.processes = []
        cls.folder = tempfile.mkdtemp(prefix="jukora-access-")
        cls.addClassCleanup(cls.end_all)
        home = os.path.join(cls.folder, "home")
        os.makedirs(home)
        library = os.path.join(cls.folder, "dbMedia.mdb")
        shutil.copyfile(EMPTY_LIBRARY, library)
        db = sqlite3.connect(library)
        for i in (1, 2):
            song = os.path.join(cls.folder, "song%d.wav" % i)
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                            "sine=frequency=%d:duration=30:sample_rate=8000" % (300 * i), song],
                           check=True, timeout=60)
            db.execute("INSERT INTO tblSong (songid, Title, artist, filepath) VALUES (?, ?, ?, ?)",
                       (i, "Song %d" % i, "Band %d" % i, song))
        db.commit()
        db.close()

        bus = start_group(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, text=True)
        cls.processes.append(bus)
        address = bus.stdout.readline().strip()
        assert address, "the test's session bus did not start"
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, HOME=home,
                   XDG_RUNTIME_DIR=cls.folder, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"))
        env.pop("AT_SPI_BUS_ADDRESS", None)
        cls.processes.append(start_group(["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately"], env=env))
        os.environ.update(env)

        def launcher_ready():
            return subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                 "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                 "org.a11y.Bus"], capture_output=True, text=True, timeout=5).stdout.startswith(
                     "(true")
        wait_for(launcher_ready, 10, "the accessibility bus launcher")

        player_env = dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                          QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", JUKORA_PROGRAM_FOLDER=cls.folder,
                          JUKORA_MPV_OPTIONS="ao=null vo=null",
                          JUKORA_WEB_HOST="/nonexistent/jukora-web")
        player_env.update({k: v for k, v in (a.split("=", 1) for a in sys.argv[1:] if "=" in a)})
        # The virtual display answers before the player is started; a player that could not
        # reach it is started once more.
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                        timeout=5).returncode == 0, 10, "the virtual display")
        cls.log = open(os.path.join(cls.folder, "player.log"), "w")
        for attempt in range(2):
            cls.player = start_group([PLAYER], env=player_env, stdout=cls.log,
                                     stderr=subprocess.STDOUT)
            cls.processes.append(cls.player)
            try:
                cls.player.wait(3)
            except subprocess.TimeoutExpired:
                break  # it runs

        import pyatspi  # after the bus address is set: it connects on import
        cls.pyatspi = pyatspi
        try:
            cls.app = wait_for(cls.find_app, 20, "the player on the accessibility bus")
        except AssertionError:
            cls.log.flush()
            with open(cls.log.name) as log:
                sys.stderr.write("The player said:\n" + log.read()[-4000:])
            raise
        cls.window = wait_for(lambda: cls.find(cls.app, lambda o: o.getRoleName() in (
            "frame", "window") and o.name.startswith("Jukora - V")), 20, "the main window")
        wait_for(lambda: cls.named(cls.window, "list", "Tracks") is not None, 10, "the lists")
        # No window manager runs: the window gets the keyboard from xdotool.
        cls.focus_main_window()
        # The lists fill just after the window is up.
        wait_for(lambda: cls.named(cls.window, "list", "Tracks").childCount >= 2, 10,
                 "the two songs in the track list")
        cls.focused_at_start = [(o.getRoleName(), o.name) for o in cls.walk(cls.window)
                                if o.getState().contains(cls.pyatspi.STATE_FOCUSED)]

    @classmethod
    def end_all(cls):
        for process in reversed(cls.processes):
            end_group(process)
            if process.stdout:
                process.stdout.close()
        if getattr(cls, "log", None):
            cls.log.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    # The shown one of the main window and the mini player (they share their title) takes the
    # keyboard, as a window manager would give it.
    @classmethod
    def focus_main_window(cls):
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Jukora - V",
                        "windowfocus", "--sync"], check=True, timeout=20)

    @classmethod
    def find_app(cls):
        desktop = cls.pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == cls.player.pid:
                return app
        return None

    @classmethod
    def walk(cls, root, showing_only=True):
        found = []
        stack = [root]
        while stack:
            obj = stack.pop()
            if obj is None:
                continue
            if showing_only and obj is not root and not obj.getState().contains(
                    cls.pyatspi.STATE_SHOWING):
                continue
            found.append(obj)
            if obj.getRoleName() in ("list", "list box", "table", "combo box"):
                continue  # their entries are not controls of the window
            stack.extend(obj[i] for i in range(obj.childCount))
        return found

    @classmethod
    def find(cls, root, test):
        return next((o for o in cls.walk(root) if test(o)), None)

    @classmethod
    def named(cls, root, role, name):
        return cls.find(root, lambda o: o.getRoleName() == role and o.name == name)

    def shown(self, roles):
        return [o for o in self.walk(self.window) if o.getRoleName() in roles]

    def focused(self, candidates):
        hits = []
        for o in candidates:
            o.clearCache()
            if o.getState().contains(self.pyatspi.STATE_FOCUSED):
                hits.append(o)
        return hits

    def focus_search_box(self):
        search = self.named(self.window, "text", "Search")
        self.assertIsNotNone(search, "no text box named Search")
        search.queryComponent().grabFocus()
        wait_for(lambda: self.focused([search]), 5, "the search box's focus")
        return search

    def test_the_search_box_has_the_focus_at_start(self):
        self.assertEqual(self.focused_at_start, [("text", "Search")])

    def test_buttons_are_named_focusable_push_buttons(self):
        buttons = self.shown(BUTTON_ROLES)
        names = sorted(b.name for b in buttons)
        for expected in ("Add files", "New playlist", "Edit playlist", "Repeat one track",
                         "Preferences", "Mini player", "Show or hide artists", "Cue song",
                         "Add to playlist", "Remove from playlist", "Background video",
                         "Separate video from player", "Repeat one video", "Un-cue song", "Play",
                         "Stop", "Volume down", "Volume up"):
            self.assertIn(expected, names)
        self.assertEqual(len(names), 18, names)
        for b in buttons:
            self.assertTrue(b.getState().contains(self.pyatspi.STATE_FOCUSABLE), b.name)
            self.assertTrue(b.description, "%s has no description" % b.name)
            actions = b.queryAction()
            self.assertIn(actions.getName(0).lower(), ("press", "toggle"), b.name)
        # The toggles are off at start; their actions toggle.
        toggles = [b for b in buttons if b.queryAction().getName(0).lower() == "toggle"]
        self.assertEqual(sorted(t.name for t in toggles),
                         ["Repeat one track", "Repeat one video", "Separate video from player"])
        self.assertFalse(any(t.getState().contains(self.pyatspi.STATE_CHECKED) for t in toggles))

    def test_space_toggles_repeat_and_the_focus_stays_on_it(self):
        repeat = self.named(self.window, "push button", "Repeat one track")
        repeat.queryComponent().grabFocus()
        wait_for(lambda: self.focused([repeat]), 5, "the repeat button's focus")
        for checked in (True, False):
            key("space")
            now = wait_for(lambda: [b for b in self.shown(BUTTON_ROLES)
                                    if b.name == "Repeat one track" and
                                    b.getState().contains(self.pyatspi.STATE_CHECKED) == checked],
                           5, "repeat %s" % ("on" if checked else "off"))
            self.assertEqual(len(now), 1)
            wait_for(lambda: self.focused(now), 5, "the focus on the repeat button")

    def test_mini_player_by_keys(self):
        self.focus_search_box()
        key("Tab", "space")  # the mini player's button
        mini = wait_for(lambda: [w for w in self.app if w is not None and
                                 w.getState().contains(self.pyatspi.STATE_SHOWING)], 5,
                        "the mini player")
        self.assertEqual(len(mini), 1, "the main window hides")
        mini = mini[0]
        buttons = sorted(b.name for b in self.walk(mini) if b.getRoleName() in BUTTON_ROLES)
        self.assertEqual(buttons, ["Normal view", "Play", "Stop"])
        # A drop-down reads its entry as its name and its caption as its label.
        labels = sorted(r.getTarget(0).name for o in self.walk(mini)
                        if o.getRoleName() == "combo box" for r in o.getRelationSet()
                        if r.getRelationType() == self.pyatspi.RELATION_LABELLED_BY)
        self.assertEqual(labels, ["Artists:", "Playlists:", "Tracks:"])
        self.focus_main_window()
        normal_view = self.named(mini, "push button", "Normal view")
        normal_view.queryComponent().grabFocus()
        wait_for(lambda: self.focused([normal_view]), 5, "the Normal view button's focus")
        key("Return")
        wait_for(lambda: self.window.getState().contains(self.pyatspi.STATE_SHOWING), 5,
                 "the main window back")
        self.focus_main_window()

    def test_no_nameless_image_or_button_is_shown(self):
        nameless = [(o.getRoleName(), o.getIndexInParent()) for o in self.walk(self.window)
                    if o.getRoleName() in ("image", "icon", "label") + BUTTON_ROLES and
                    not o.name and o.getRoleName() != "label"]
        self.assertEqual(nameless, [])

    def test_lists_search_box_and_sliders_are_named(self):
        for name in ("Playlists", "Artists", "Tracks", "Cued songs"):
            self.assertIsNotNone(self.named(self.window, "list", name), name)
        self.assertIsNotNone(self.named(self.window, "text", "Search"))
        sliders = {s.name: s.queryValue() for s in self.shown(("slider",))}
        self.assertEqual(sorted(sliders), ["Song position", "Song speed", "Volume"])
        volume, speed = sliders["Volume"], sliders["Song speed"]
        self.assertEqual((volume.minimumValue, volume.maximumValue), (0, 100))
        self.assertTrue(0 < volume.currentValue <= 100)
        self.assertAlmostEqual(speed.currentValue, 1.0, places=2)
        self.assertTrue(speed.minimumValue < 1 < speed.maximumValue)
        self.assertEqual(sliders["Song position"].minimumValue, 0)

    def test_tab_from_the_search_box_visits_every_button_once(self):
        search = self.focus_search_box()
        buttons = self.shown(BUTTON_ROLES)
        candidates = [o for o in self.walk(self.window)
                      if o.getState().contains(self.pyatspi.STATE_FOCUSABLE)]
        visits = []
        for _ in range(60):
            key("Tab")
            now = wait_for(lambda: self.focused(candidates), 5, "a focused control")
            self.assertEqual(len(now), 1, [o.name for o in now])
            if now[0] == search:
                break
            visits.append(now[0])
        else:
            self.fail("Tab never came back to the search box")
        visited_buttons = [o for o in visits if o.getRoleName() in BUTTON_ROLES]
        self.assertEqual(sorted(b.name for b in visited_buttons), sorted(b.name for b in buttons))
        order = [o.name for o in visits]
        self.assertLess(order.index("Mini player"), order.index("Tracks"))
        self.assertLess(order.index("Tracks"), order.index("Cue song"))
        self.assertLess(order.index("Cued songs"), order.index("Play"))

    def test_keys_play_a_track_and_the_title_is_read(self):
        # Enter in the search box goes to the artists, Tab on to the tracks.
        self.focus_search_box()
        key("Return", "Tab")
        tracks = self.named(self.window, "list", "Tracks")
        wait_for(lambda: self.focused([tracks]), 5, "the track list's focus")
        key("Down", "Up", "Return")
        strip = wait_for(lambda: self.find(self.window, lambda o: "Song" in o.name and
                                           o.description == "now playing"), 10,
                         "the now-playing text")
        self.assertIn("Band", strip.name)
        pause = wait_for(lambda: self.named(self.window, "push button", "Pause"), 5,
                         "the Pause button in Play's place")
        position = wait_for(lambda: {s.name: s for s in self.shown(("slider",))}["Song position"],
                            5, "the position slider")
        wait_for(lambda: position.queryValue().maximumValue >= 29, 5, "the song's length")
        # Right and Left seek 5 s from the track list.
        start = position.queryValue().currentValue
        key("Right")
        wait_for(lambda: position.queryValue().currentValue >= start + 4.5, 5, "5 s on")
        key("Left")
        wait_for(lambda: position.queryValue().currentValue < start + 4.5, 5, "5 s back")
        # Space on the focused Pause button pauses; the focus stays on the button in its place.
        pause.queryComponent().grabFocus()
        wait_for(lambda: self.focused([pause]), 5, "the Pause button's focus")
        key("space")
        play = wait_for(lambda: self.named(self.window, "push button", "Play"), 5,
                        "Play in Pause's place")
        wait_for(lambda: self.focused([play]), 5, "the focus on Play")

    def slider(self, name):
        return wait_for(lambda: {s.name: s for s in self.shown(("slider",))}[name], 5, name)

    def test_sliders_and_volume_keys_run_the_clicks(self):
        volume = self.slider("Volume")
        volume.queryComponent().grabFocus()
        wait_for(lambda: self.focused([volume]), 5, "the volume slider's focus")
        value = lambda: volume.queryValue().currentValue
        key("End")
        wait_for(lambda: value() == 100, 5, "full volume")
        key("Left", "Page_Down")
        wait_for(lambda: abs(value() - 75) < 1, 5, "the volume down by a step and a page")
        key("Home")
        wait_for(lambda: value() == 0, 5, "no volume")
        # + and - are the volume buttons' clicks, wherever no text box or slider has the focus.
        self.focus_search_box()
        key("Tab")  # the mini player's button
        key("plus")
        wait_for(lambda: value() > 0, 5, "the volume up after +")
        raised = value()
        key("minus")
        wait_for(lambda: value() < raised, 5, "the volume down after -")
        speed = self.slider("Song speed")
        speed.queryComponent().grabFocus()
        wait_for(lambda: self.focused([speed]), 5, "the speed slider's focus")
        before = speed.queryValue().currentValue
        key("Right")
        wait_for(lambda: abs(speed.queryValue().currentValue - before - 0.05) < 0.01, 5,
                 "the speed up by a step")
        key("Left")
        wait_for(lambda: abs(speed.queryValue().currentValue - before) < 0.01, 5,
                 "the speed back")

    # Runs last (the names run in order): the player ends.
    def test_zz_ctrl_q_quits(self):
        self.focus_search_box()
        key("ctrl+q")
        self.player.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
