// Standard MIDI Files (format 0, 1 or 2) read into their channel messages in time order.
#pragma once

#include <QByteArray>

#include <vector>

// One channel message (note, controller, program, pressure, pitch bend) at the frame, counted
// from the start at the reader's rate, where it sounds.
struct MidiEvent {
    qint64 frame;
    quint8 status, data1, data2;
};

// Reads `bytes` as a Standard MIDI File: its channel messages in time order (tempo changes
// applied; system-exclusive and other meta events left out), and its length in frames: up to
// its last event, one second more for the last notes to die away, at most six hours. False,
// with nothing kept, for bytes that are not such a file or end inside a message.
bool ReadSmf(const QByteArray& bytes, int rate, std::vector<MidiEvent>& events, qint64& frames);
