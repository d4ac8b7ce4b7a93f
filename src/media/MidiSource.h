// MIDI files through libmpv. libmpv has no MIDI decoder, so a ".mid"/".midi" file is opened
// through a stream protocol of its own ("jukora-midi://" and the file's path): the stream is a
// WAV file (44.1 kHz, 16-bit stereo) whose samples a General MIDI synthesizer (libfluidsynth,
// with a sound font from /usr/share/sounds/sf2) renders as libmpv reads them. Its length is in
// its header, so libmpv knows it right after the open; a seek places the synthesizer at the
// sample asked for, with the programs, controllers and pitch bends in force there. Everything
// else (position, pause, speed, volume, the end) is libmpv's as for any file.
//
// The stream's functions run on libmpv's threads, one stream at a time each; they share no
// state but the sound font's path, which is looked up again for every stream.
#pragma once

#include <mpv/client.h>

#include <QByteArray>
#include <QString>

class MidiSource {
public:
    // True for a path whose extension is "mid" or "midi", without regard to case.
    static bool IsMidiPath(const QString& path);
    // The General MIDI sound font to play with, or empty text when the machine has none. The
    // folder searched is /usr/share/sounds/sf2, or the one JUKORA_SOUND_FONTS names.
    static QString SoundFont();
    // Why a MIDI file cannot play here (no sound font, or no synthesizer library), short enough
    // for the title strip; empty when it can or is no MIDI file. The packages timgm6mb-soundfont
    // or fluid-soundfont-gm bring a sound font, libfluidsynth3 the synthesizer, which the first
    // call for a MIDI file loads.
    static QString UnplayableReason(const QString& path);

    // Makes the protocol known to a player's handle (after mpv_initialize). False when libmpv
    // refuses it; MIDI files then fail to open on that handle and nothing else changes.
    static bool Register(mpv_handle* handle);
    // What libmpv is given to open `path`: the protocol's address for a MIDI file, else the
    // path itself, as UTF-8.
    static QByteArray MpvPath(const QString& path);
};
