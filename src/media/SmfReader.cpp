/*
 * Parses a Standard MIDI File in two passes. First the header and each MTrk chunk are read into
 * raw events stamped with absolute ticks. Then these are sorted by tick and turned into frames at
 * the given rate, with each tempo change applied in order. All reads share one byte position, so
 * Header must run before the track loop, and every read is checked against the end of the file or
 * of the chunk. ReadSmf wraps the reader and empties its outputs on any failure.
 */
#include "media/SmfReader.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMostSeconds = 6 * 3600; // keeps a 44.1 kHz WAV's data size within 32 bits
constexpr double kReleaseSeconds = 1.0;   // the last notes die away after the last event

// A Standard MIDI File read into its channel messages in time order, with its length. Tempo
// changes are applied while reading; system-exclusive and other meta events are left out.
class SmfReader {
public:
    explicit SmfReader(const QByteArray& bytes) : data_(bytes) {}

    bool Read(int rate, std::vector<MidiEvent>& events, qint64& frames) {
        if (!Header())
            return false;
        std::vector<Raw> raw;
        quint64 lastTick = 0;
        // Stops at the declared track count, or when fewer than eight bytes remain for a chunk
        // header. Chunks other than MTrk are skipped by their length.
        for (int track = 0; track < tracks_ && pos_ + 8 <= data_.size(); ++track) {
            const QByteArray id = data_.mid(pos_, 4);
            pos_ += 4;
            quint32 length = 0;
            // A chunk that claims more bytes than remain makes the whole file fail instead of
            // being cut short.
            if (!Bytes(4, length) || length > static_cast<quint64>(data_.size() - pos_))
                return false;
            const qsizetype end = pos_ + length;
            if (id == "MTrk" && !Track(end, raw, lastTick))
                return false;
            pos_ = end;
        }
        // The stable sort keeps file order among events at the same tick, so earlier tracks come
        // first.
        std::stable_sort(raw.begin(), raw.end(),
                         [](const Raw& a, const Raw& b) { return a.tick < b.tick; });
        // Until the first tempo event this is the file's default of 120 quarter notes a minute.
        double seconds = 0, tempo = 500000; // microseconds per quarter note
        quint64 tick = 0;
        // Seconds add up interval by interval, each at the tempo in force over it. For example,
        // 960 ticks at division 480 and the default tempo add 960 × 0.5 / 480 = 1 second.
        auto advance = [&](quint64 to) {
            seconds += static_cast<double>(to - tick) * SecondsPerTick(tempo);
            tick = to;
        };
        for (const Raw& r : raw) {
            advance(r.tick);
            if (seconds >= kMostSeconds)
                break; // past the longest length kept: never heard
            if (r.tempo)
                tempo = r.tempo;
            else
                events.push_back({std::llround(seconds * rate), r.status, r.data1, r.data2});
        }
        // The length runs to the latest tick of any track, which can be an end-of-track event
        // after the last message.
        advance(std::max(lastTick, tick));
        // For example, 10 s at 44100 Hz gives (10 + 1) × 44100 = 485100 frames.
        frames = std::llround(std::min(seconds + kReleaseSeconds, kMostSeconds) * rate);
        return true;
    }

private:
    struct Raw {
        quint64 tick;
        quint32 tempo; // a tempo change when not 0
        quint8 status, data1, data2;
    };

    // Reads big-endian. When too few bytes remain it fails without moving the position.
    bool Bytes(int n, quint32& value) {
        if (pos_ + n > data_.size())
            return false;
        value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 8 | static_cast<quint8>(data_[pos_++]);
        return true;
    }
    bool Quantity(quint32& value) { // a variable-length quantity: at most four bytes
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= data_.size())
                return false;
            const quint8 byte = static_cast<quint8>(data_[pos_++]);
            // Seven bits per byte, with the high bit marking that more bytes follow: 0x81 0x00
            // reads as 128.
            value = value << 7 | (byte & 0x7f);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    bool Header() {
        quint32 length = 0, format = 0, tracks = 0, division = 0;
        if (!data_.startsWith("MThd"))
            return false;
        pos_ = 4;
        if (!Bytes(4, length) || length < 6 || !Bytes(2, format) || !Bytes(2, tracks) ||
            !Bytes(2, division) || division == 0)
            return false;
        // Skips any header bytes beyond the six that are read.
        pos_ = 8 + static_cast<qsizetype>(length);
        tracks_ = static_cast<int>(tracks);
        division_ = division;
        return pos_ <= data_.size();
    }
    double SecondsPerTick(double tempo) const {
        if (division_ & 0x8000) { // frames per second and ticks per frame
            // The high byte is minus the frames per second: 0xE728 reads as 25 fps with 40 ticks a
            // frame, 1 ms per tick, whatever the tempo.
            const int fps = -static_cast<qint8>(division_ >> 8);
            const int ticks = static_cast<int>(division_ & 0xff);
            return fps > 0 && ticks > 0 ? 1.0 / (fps * ticks) : 0;
        }
        // For example, tempo 500000 at 96 ticks a quarter note gives about 5.2 ms a tick.
        return tempo / 1e6 / division_;
    }
    bool Track(qsizetype end, std::vector<Raw>& raw, quint64& lastTick) {
        quint64 tick = 0;
        // The last status byte, reused by messages that begin with a data byte.
        quint8 running = 0;
        while (pos_ < end) {
            quint32 delta = 0;
            if (!Quantity(delta) || pos_ >= end)
                return false;
            tick += delta;
            lastTick = std::max(lastTick, tick);
            const quint8 first = static_cast<quint8>(data_[pos_]);
            if (first == 0xff || first == 0xf0 || first == 0xf7) {
                ++pos_;
                // A system-exclusive event has no type byte, so type stays 0 and only its length
                // is skipped.
                quint8 type = 0;
                if (first == 0xff) {
                    if (pos_ >= end)
                        return false;
                    type = static_cast<quint8>(data_[pos_++]);
                }
                quint32 length = 0;
                if (!Quantity(length) || pos_ > end || length > static_cast<quint64>(end - pos_))
                    return false;
                // The length was checked above, so these three bytes are there. A zero tempo is
                // dropped.
                if (type == 0x51 && length == 3) {
                    quint32 tempo = 0;
                    Bytes(3, tempo);
                    if (tempo > 0)
                        raw.push_back({tick, tempo, 0, 0, 0});
                } else {
                    pos_ += length;
                }
                // End of track stops the track even before the chunk ends, and Read then jumps to
                // the chunk's end.
                if (first == 0xff && type == 0x2f)
                    return true;
                continue;
            }
            if (first & 0x80) {
                running = first;
                ++pos_;
            }
            if (!(running & 0x80))
                return false; // data without a status
            // Program change and channel pressure carry one data byte; the other messages carry
            // two.
            const int count = (running & 0xf0) == 0xc0 || (running & 0xf0) == 0xd0 ? 1 : 2;
            if (pos_ + count > end)
                return false;
            const quint8 d1 = static_cast<quint8>(data_[pos_]) & 0x7f;
            const quint8 d2 = count == 2 ? static_cast<quint8>(data_[pos_ + 1]) & 0x7f : 0;
            pos_ += count;
            raw.push_back({tick, 0, running, d1, d2});
        }
        return true;
    }

    const QByteArray& data_;
    qsizetype pos_ = 0;
    int tracks_ = 0;
    quint32 division_ = 0;
};

} // namespace

// Outputs are cleared first and again on failure, so a caller never keeps a partial result.
bool ReadSmf(const QByteArray& bytes, int rate, std::vector<MidiEvent>& events, qint64& frames) {
    events.clear();
    frames = 0;
    if (SmfReader(bytes).Read(rate, events, frames))
        return true;
    events.clear();
    frames = 0;
    return false;
}
