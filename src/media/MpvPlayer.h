// One libmpv player of the media service (MpvMciService): what it reports, kept as it changes,
// its picture's X window, and the file prepared to follow its own. Used by MpvMciService.cpp
// alone, on the user-interface thread.
#pragma once

#include "media/MidiSource.h"
#include "media/MpvLibrary.h"
#include "media/MpvMciService.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

struct MpvMciService::Player {
    mpv_handle* handle = nullptr;
    QString path;        // the file the alias stands for
    bool frames = false; // time format: frames instead of milliseconds
    bool stopped = true;
    double stopAt = -1; // seconds where "play ... to" stops, or -1
    // The file prepared to follow in the same sound stream ("prepare"): it stands second in the
    // player's playlist, so that its first sample follows the last one of `path`. Once `path`
    // has ended the prepared file plays on (`endedIntoNext`): the alias then still answers for
    // its own file, which stands at its end, until "open" names the prepared file again.
    QString prepared;
    // nextFailed: the prepared file could not be played (told while the alias's file ran out).
    bool endedIntoNext = false, nextLoaded = false, nextFailed = false;
    // The end of file comes when the last samples are decoded; they are heard a moment later,
    // after those in the sound output's buffer: the position goes on by the clock from the
    // last one reported until it reaches the length.
    QElapsedTimer endedClock;
    double endedFrom = 0, endedSpeed = 1;
    bool held = false; // paused or stopped by a command, not at the end of the file
    // Stopped with its file let go of: the player stands idle and its sound output is closed,
    // so that a stopped player costs no wake-ups. What it reported is kept for status queries;
    // the file is loaded again when it is to play.
    bool unloaded = false;
    bool windowed = false; // draws into a window named at open
    // Set by libmpv's wakeup callback (on its own threads) when events wait to be taken.
    std::atomic<bool> eventsWaiting{true};
    static void Wakeup(void* self) { static_cast<Player*>(self)->eventsWaiting.store(true); }
    // The picture's own X window inside the parent named at open, so that "put ... window at"
    // can place it; 0 without a window system (the picture then goes straight to the parent).
    // Made on the service's X connection (the toolkit's when it was given one).
    xcb_connection_t* connection = nullptr;
    xcb_window_t surface = 0;
    QRect placed;
    ~Player() {
        if (handle)
            Mpv()->terminateDestroy(handle); // the player lets go of the surface first
        if (surface) {
            xcb_destroy_window(connection, surface);
            xcb_flush(connection);
        }
    }
    // Makes the surface as a child of `parent`, filling it. False when `parent` is no window.
    bool MakeSurface(xcb_connection_t* x, xcb_window_t parent) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(x, xcb_get_geometry(x, parent), &error);
        free(error);
        if (!geometry)
            return false;
        const uint16_t width = std::max<uint16_t>(1, geometry->width);
        const uint16_t height = std::max<uint16_t>(1, geometry->height);
        free(geometry);
        const xcb_setup_t* setup = xcb_get_setup(x);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        const uint32_t black[] = {screen ? screen->black_pixel : 0};
        const xcb_window_t window = xcb_generate_id(x);
        error = xcb_request_check(
            x, xcb_create_window_checked(x, XCB_COPY_FROM_PARENT, window, parent, 0, 0, width,
                                         height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                         XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, black));
        if (error) {
            free(error);
            return false;
        }
        connection = x;
        surface = window;
        xcb_map_window(x, window);
        xcb_flush(x);
        return true;
    }
    // Places the surface; the rectangle is already inside what X11 accepts.
    void Place(const QRect& rect) {
        placed = rect;
        if (!surface)
            return;
        const uint32_t values[] = {static_cast<uint32_t>(rect.x()), static_cast<uint32_t>(rect.y()),
                                   static_cast<uint32_t>(rect.width()),
                                   static_cast<uint32_t>(rect.height())};
        xcb_configure_window(connection, surface,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(connection);
    }
    double Number(const char* property) const {
        double value = 0;
        if (Mpv()->getProperty(handle, property, MPV_FORMAT_DOUBLE, &value) < 0)
            return 0;
        return value;
    }
    bool Flag(const char* property) const {
        int value = 0;
        Mpv()->getProperty(handle, property, MPV_FORMAT_FLAG, &value);
        return value != 0;
    }
    int SetNumber(const char* property, double value) {
        return Mpv()->setProperty(handle, property, MPV_FORMAT_DOUBLE, &value);
    }
    int SetFlag(const char* property, bool on) {
        int value = on ? 1 : 0;
        return Mpv()->setProperty(handle, property, MPV_FORMAT_FLAG, &value);
    }

    // What the player reports as it changes (observed properties), so that status queries,
    // asked a hundred times a second, never wait for the player's core thread.
    // Invariant: after Refresh() and with every event taken, `seen` matches the player.
    struct Seen {
        double position = 0, length = 0, fps = 0;
        bool eof = false, paused = true;
    } seen;
    enum Observation : uint64_t { kPosition = 1, kLength, kEof, kPause };
    void Observe() {
        Mpv()->observeProperty(handle, kPosition, "time-pos", MPV_FORMAT_DOUBLE);
        Mpv()->observeProperty(handle, kLength, "duration", MPV_FORMAT_DOUBLE);
        Mpv()->observeProperty(handle, kEof, "eof-reached", MPV_FORMAT_FLAG);
        Mpv()->observeProperty(handle, kPause, "pause", MPV_FORMAT_FLAG);
    }
    void Take(const mpv_event* event) {
        if (unloaded)
            return; // what the player says while it lets go of its file changes nothing kept
        if (event->event_id == MPV_EVENT_END_FILE && !prepared.isEmpty() && !endedIntoNext &&
            static_cast<const mpv_event_end_file*>(event->data)->reason ==
                MPV_END_FILE_REASON_EOF) {
            // The alias's own file is decoded to its end; the prepared one goes on.
            endedIntoNext = true;
            nextLoaded = false;
            nextFailed = false;
            endedFrom = seen.position;
            endedSpeed = std::max(0.01, Number("speed"));
            endedClock.start();
            return;
        }
        if (endedIntoNext) {
            nextLoaded = nextLoaded || event->event_id == MPV_EVENT_FILE_LOADED;
            nextFailed =
                nextFailed || (event->event_id == MPV_EVENT_END_FILE &&
                               static_cast<const mpv_event_end_file*>(event->data)->reason ==
                                   MPV_END_FILE_REASON_ERROR);
            return; // what the player reports now belongs to the prepared file
        }
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            return;
        const auto* change = static_cast<const mpv_event_property*>(event->data);
        const bool isDouble = change->format == MPV_FORMAT_DOUBLE && change->data;
        const bool isFlag = change->format == MPV_FORMAT_FLAG && change->data;
        const double number = isDouble ? *static_cast<const double*>(change->data) : 0;
        const bool flag = isFlag && *static_cast<const int*>(change->data) != 0;
        switch (event->reply_userdata) {
        case kPosition:
            // While paused the position holds where the pause left it: the player may still
            // report the last few milliseconds of sound it had under way.
            if (!seen.paused)
                seen.position = number;
            break;
        case kLength:
            seen.length = number;
            break;
        case kEof:
            seen.eof = flag;
            break;
        case kPause:
            seen.paused = flag;
            break;
        default:
            break;
        }
    }
    // Reads the reported values at once (after open, a seek, a pause).
    void Refresh() {
        if (endedIntoNext || unloaded)
            return;
        seen.position = Number("time-pos");
        seen.length = Number("duration");
        seen.eof = Flag("eof-reached");
        seen.paused = Flag("pause");
        const double fps = Number("container-fps");
        seen.fps = fps > 0 ? fps : Number("estimated-vf-fps");
    }
    // Sets pause and brings `seen` up to date: no older position can arrive after it.
    int Hold(bool paused) {
        const int result = SetFlag("pause", paused);
        Drain();
        Refresh();
        return result;
    }
    double FrameRate() const { return seen.fps; }
    // Units of the alias's time format per second.
    double Scale() const { return frames ? FrameRate() : 1000.0; }
    double LengthSeconds() const { return seen.length; }
    double PositionSeconds() const {
        if (endedIntoNext)
            return std::min(seen.length, endedFrom + endedClock.elapsed() / 1000.0 * endedSpeed);
        if (AtEnd())
            return seen.length;
        return std::clamp(seen.position, 0.0, seen.length);
    }
    // Whether the file has been heard to its last sample. At the end of the last file the
    // player pauses itself, once the sound output has played what it held.
    bool AtEnd() const {
        if (endedIntoNext)
            return PositionSeconds() >= seen.length;
        return seen.eof && seen.paused && !held;
    }
    // Seeks and waits (bounded) until the player stands at the new place, so that a position
    // read right after it answers the new place, as the command grammar promises.
    int Seek(double seconds) {
        Drain(); // a restart still queued from the load must not end the wait below
        const QByteArray target = QByteArray::number(seconds, 'f', 3);
        const char* args[] = {"seek", target.constData(), "absolute+exact", nullptr};
        const int result = Mpv()->command(handle, args);
        if (result < 0)
            return result;
        // The seek is done at the restart that follows its own seek event.
        bool seeking = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kSeekTimeoutMs) {
            const mpv_event* event =
                Mpv()->waitEvent(handle, (kSeekTimeoutMs - clock.elapsed()) / 1000.0);
            Take(event);
            if (event->event_id == MPV_EVENT_SEEK)
                seeking = true;
            if ((seeking && event->event_id == MPV_EVENT_PLAYBACK_RESTART) ||
                event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE)
                break;
        }
        Drain();
        Refresh();
        return result;
    }
    static constexpr int kSeekTimeoutMs = 1000;
    // Loads `path` in place of whatever the player holds, paused at its start if the player is
    // paused, and waits (bounded) until it is loaded, so that its length is known at once.
    quint32 Load(const QString& file) {
        const QByteArray utf8 = MidiSource::MpvPath(file); // owned for the duration of the call
        const char* args[] = {"loadfile", utf8.constData(), nullptr};
        if (Mpv()->command(handle, args) < 0)
            return CannotPlay;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const double left = (kOpenTimeoutMs - clock.elapsed()) / 1000.0;
            if (left <= 0)
                return TimedOut;
            const mpv_event* event = Mpv()->waitEvent(handle, left);
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                break;
            Take(event);
            // A file replaced on a player that is kept ends with "stop": only the new file's
            // failure counts.
            const bool failed = event->event_id == MPV_EVENT_END_FILE &&
                                static_cast<const mpv_event_end_file*>(event->data)->reason !=
                                    MPV_END_FILE_REASON_STOP;
            if (failed || event->event_id == MPV_EVENT_SHUTDOWN)
                return CannotPlay;
        }
        // Entries prepared for the file that was replaced do not follow this one.
        const char* clear[] = {"playlist-clear", nullptr};
        Mpv()->command(handle, clear);
        path = file;
        unloaded = false;
        return Ok;
    }
    // Lets go of the file (and of what was prepared to follow it): an idle player closes its
    // sound output. The alias stands stopped at the start of its file.
    void LetGo() {
        const char* args[] = {"stop", nullptr};
        Mpv()->command(handle, args);
        unloaded = true;
        prepared.clear();
        endedIntoNext = false;
        seen.position = 0;
        seen.eof = false;
        seen.paused = true;
    }
    // Puts `file` second in the playlist, to follow the alias's file without a gap; an empty
    // name takes back what was prepared.
    quint32 Prepare(const QString& file) {
        if (file == prepared || endedIntoNext)
            return Ok; // once the prepared file plays, only "open" decides what becomes of it
        if (!file.isEmpty() && !QFileInfo(file).isFile())
            return FileNotFound;
        if (!prepared.isEmpty()) {
            const char* args[] = {"playlist-remove", "1", nullptr};
            Mpv()->command(handle, args);
            prepared.clear();
        }
        if (file.isEmpty())
            return Ok;
        const QByteArray utf8 = MidiSource::MpvPath(file);
        const char* args[] = {"loadfile", utf8.constData(), "append", nullptr};
        if (Mpv()->command(handle, args) < 0)
            return CannotPlay;
        prepared = file;
        return Ok;
    }
    // Takes the player's pending events, and stops where "play ... to" asked for. The player is
    // addressed on every playback tick, so the stop lands within a tick of its place.
    void Drain() {
        // Asking for events costs a round trip to the player's threads: only when there are any.
        if (eventsWaiting.exchange(false))
            for (const mpv_event* event = Mpv()->waitEvent(handle, 0);
                 event->event_id != MPV_EVENT_NONE; event = Mpv()->waitEvent(handle, 0))
                Take(event);
        if (stopAt >= 0 && !seen.paused && seen.position >= stopAt) {
            stopAt = -1;
            stopped = true;
            held = true;
            Hold(true);
        }
    }
};
