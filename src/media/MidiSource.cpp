#include "media/MidiSource.h"

#include "media/MpvLibrary.h"

#include <mpv/stream_cb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr char kProtocol[] = "jukora-midi";
constexpr char kPrefix[] = "jukora-midi://";
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4; // 16-bit stereo
constexpr int kHeaderBytes = 44;
constexpr qint64 kMostFileBytes = 16 << 20; // a MIDI file is kilobytes; more is not one
constexpr double kMostSeconds = 6 * 3600;   // keeps the WAV data size within 32 bits
constexpr double kReleaseSeconds = 1.0;     // the last notes die away after the last event
constexpr int kMostFramesPerRead = 16384;

// One channel message, at the frame it sounds.
struct Event {
    qint64 frame;
    quint8 status, data1, data2;
};

// A Standard MIDI File read into its channel messages in time order, with its length. Tempo
// changes are applied while reading; system-exclusive and other meta events are left out.
class SmfReader {
public:
    explicit SmfReader(const QByteArray& bytes) : data_(bytes) {}

    bool Read(std::vector<Event>& events, qint64& frames) {
        if (!Header())
            return false;
        std::vector<Raw> raw;
        quint64 lastTick = 0;
        for (int track = 0; track < tracks_ && pos_ + 8 <= data_.size(); ++track) {
            const QByteArray id = data_.mid(pos_, 4);
            pos_ += 4;
            quint32 length = 0;
            if (!Bytes(4, length) || length > static_cast<quint64>(data_.size() - pos_))
                return false;
            const qsizetype end = pos_ + length;
            if (id == "MTrk" && !Track(end, raw, lastTick))
                return false;
            pos_ = end;
        }
        std::stable_sort(raw.begin(), raw.end(),
                         [](const Raw& a, const Raw& b) { return a.tick < b.tick; });
        double seconds = 0, tempo = 500000; // microseconds per quarter note
        quint64 tick = 0;
        auto advance = [&](quint64 to) {
            seconds += static_cast<double>(to - tick) * SecondsPerTick(tempo);
            tick = to;
        };
        for (const Raw& r : raw) {
            advance(r.tick);
            if (r.tempo)
                tempo = r.tempo;
            else
                events.push_back({std::llround(seconds * kRate), r.status, r.data1, r.data2});
        }
        advance(std::max(lastTick, tick));
        frames = std::llround(std::min(seconds + kReleaseSeconds, kMostSeconds) * kRate);
        return true;
    }

private:
    struct Raw {
        quint64 tick;
        quint32 tempo; // a tempo change when not 0
        quint8 status, data1, data2;
    };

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
        pos_ = 8 + static_cast<qsizetype>(length);
        tracks_ = static_cast<int>(tracks);
        division_ = division;
        return pos_ <= data_.size();
    }
    double SecondsPerTick(double tempo) const {
        if (division_ & 0x8000) { // frames per second and ticks per frame
            const int fps = -static_cast<qint8>(division_ >> 8);
            const int ticks = static_cast<int>(division_ & 0xff);
            return fps > 0 && ticks > 0 ? 1.0 / (fps * ticks) : 0;
        }
        return tempo / 1e6 / division_;
    }
    bool Track(qsizetype end, std::vector<Raw>& raw, quint64& lastTick) {
        quint64 tick = 0;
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
                quint8 type = 0;
                if (first == 0xff) {
                    if (pos_ >= end)
                        return false;
                    type = static_cast<quint8>(data_[pos_++]);
                }
                quint32 length = 0;
                if (!Quantity(length) || length > static_cast<quint64>(end - pos_))
                    return false;
                if (type == 0x51 && length == 3) {
                    quint32 tempo = 0;
                    Bytes(3, tempo);
                    if (tempo > 0)
                        raw.push_back({tick, tempo, 0, 0, 0});
                } else {
                    pos_ += length;
                }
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

// One open MIDI file: its events, the synthesizer and where the stream stands.
class MidiStream {
public:
    ~MidiStream() {
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    bool Open(const QString& path, const QString& soundFont) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMostFileBytes)
            return false;
        if (!SmfReader(file.readAll()).Read(events_, frames_) || frames_ <= 0)
            return false;
        settings_ = new_fluid_settings();
        if (!settings_)
            return false;
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fluid_settings_setnum(settings_, "synth.gain", 0.5);
        synth_ = new_fluid_synth(settings_);
        return synth_ && fluid_synth_sfload(synth_, QFile::encodeName(soundFont).constData(), 1) !=
                             FLUID_FAILED;
    }

    qint64 Size() const { return kHeaderBytes + frames_ * kFrameBytes; }

    int64_t Read(char* buffer, uint64_t bytes) {
        if (position_ >= Size() || bytes == 0)
            return 0;
        if (position_ < kHeaderBytes) {
            const QByteArray header = Header();
            const qint64 n = std::min<qint64>(static_cast<qint64>(bytes), kHeaderBytes - position_);
            std::memcpy(buffer, header.constData() + position_, static_cast<size_t>(n));
            position_ += n;
            return n;
        }
        const qint64 frame = (position_ - kHeaderBytes) / kFrameBytes;
        const int skip = static_cast<int>((position_ - kHeaderBytes) % kFrameBytes);
        const qint64 wanted = (static_cast<qint64>(bytes) + skip + kFrameBytes - 1) / kFrameBytes;
        const int count = static_cast<int>(
            std::min({wanted, frames_ - frame, static_cast<qint64>(kMostFramesPerRead)}));
        if (frame != frame_)
            MoveTo(frame);
        samples_.resize(static_cast<size_t>(count) * 2);
        Render(samples_.data(), count);
        const qint64 n =
            std::min<qint64>(static_cast<qint64>(bytes), qint64{count} * kFrameBytes - skip);
        std::memcpy(buffer, reinterpret_cast<const char*>(samples_.data()) + skip,
                    static_cast<size_t>(n));
        position_ += n;
        return n;
    }

    int64_t Seek(int64_t offset) {
        if (offset < 0 || offset > Size())
            return MPV_ERROR_GENERIC;
        position_ = offset;
        return offset;
    }

private:
    QByteArray Header() const {
        const quint32 data = static_cast<quint32>(frames_ * kFrameBytes);
        QByteArray h;
        auto u32 = [&h](quint32 v) {
            for (int i = 0; i < 4; ++i)
                h.append(static_cast<char>(v >> (8 * i) & 0xff));
        };
        auto u16 = [&h](quint16 v) {
            h.append(static_cast<char>(v & 0xff));
            h.append(static_cast<char>(v >> 8));
        };
        h.append("RIFF");
        u32(36 + data);
        h.append("WAVEfmt ");
        u32(16);
        u16(1); // integer PCM
        u16(2);
        u32(kRate);
        u32(kRate * kFrameBytes);
        u16(kFrameBytes);
        u16(16);
        h.append("data");
        u32(data);
        return h;
    }

    void Apply(const Event& e) {
        const int channel = e.status & 0x0f;
        switch (e.status & 0xf0) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, e.data1);
            break;
        case 0x90:
            if (e.data2)
                fluid_synth_noteon(synth_, channel, e.data1, e.data2);
            else
                fluid_synth_noteoff(synth_, channel, e.data1);
            break;
        case 0xa0:
            fluid_synth_key_pressure(synth_, channel, e.data1, e.data2);
            break;
        case 0xb0:
            fluid_synth_cc(synth_, channel, e.data1, e.data2);
            break;
        case 0xc0:
            fluid_synth_program_change(synth_, channel, e.data1);
            break;
        case 0xd0:
            fluid_synth_channel_pressure(synth_, channel, e.data1);
            break;
        case 0xe0:
            fluid_synth_pitch_bend(synth_, channel, e.data1 | e.data2 << 7);
            break;
        default:
            break;
        }
    }

    // Starts the synthesizer afresh at `frame`: silent, with every program, controller and
    // pitch bend that earlier events set (notes that began before it are not sounded).
    void MoveTo(qint64 frame) {
        fluid_synth_system_reset(synth_);
        next_ = 0;
        for (; next_ < events_.size() && events_[next_].frame < frame; ++next_) {
            const int kind = events_[next_].status & 0xf0;
            if (kind != 0x80 && kind != 0x90 && kind != 0xa0)
                Apply(events_[next_]);
        }
        frame_ = frame;
    }

    // Renders `count` frames from frame_, applying each event at its frame.
    void Render(qint16* out, int count) {
        while (count > 0) {
            while (next_ < events_.size() && events_[next_].frame <= frame_)
                Apply(events_[next_++]);
            const qint64 until =
                next_ < events_.size() ? events_[next_].frame : std::numeric_limits<qint64>::max();
            const int n = static_cast<int>(std::min<qint64>(count, until - frame_));
            fluid_synth_write_s16(synth_, n, out, 0, 2, out, 1, 2);
            out += 2 * n;
            frame_ += n;
            count -= n;
        }
    }

    std::vector<Event> events_;
    size_t next_ = 0;     // the first event not applied yet
    qint64 frames_ = 0;   // the length
    qint64 frame_ = 0;    // the synthesizer's place
    qint64 position_ = 0; // the stream's place, in bytes
    std::vector<qint16> samples_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

int64_t ReadStream(void* cookie, char* buffer, uint64_t bytes) {
    return static_cast<MidiStream*>(cookie)->Read(buffer, bytes);
}
int64_t SeekStream(void* cookie, int64_t offset) {
    return static_cast<MidiStream*>(cookie)->Seek(offset);
}
int64_t StreamSize(void* cookie) {
    return static_cast<MidiStream*>(cookie)->Size();
}
void CloseStream(void* cookie) {
    delete static_cast<MidiStream*>(cookie);
}

int OpenStream(void*, char* uri, mpv_stream_cb_info* info) {
    const QByteArray address(uri);
    const QString soundFont = MidiSource::SoundFont();
    if (!address.startsWith(kPrefix) || soundFont.isEmpty())
        return MPV_ERROR_LOADING_FAILED;
    auto stream = std::make_unique<MidiStream>();
    if (!stream->Open(QString::fromUtf8(address.mid(static_cast<qsizetype>(strlen(kPrefix)))),
                      soundFont))
        return MPV_ERROR_LOADING_FAILED;
    info->cookie = stream.release();
    info->read_fn = ReadStream;
    info->seek_fn = SeekStream;
    info->size_fn = StreamSize;
    info->close_fn = CloseStream;
    return 0;
}

} // namespace

bool MidiSource::IsMidiPath(const QString& path) {
    return path.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive);
}

QString MidiSource::SoundFont() {
    const QByteArray folderName = qgetenv("JUKORA_SOUND_FONTS");
    const QDir folder(folderName.isEmpty() ? QStringLiteral("/usr/share/sounds/sf2")
                                           : QString::fromLocal8Bit(folderName));
    // The system's chosen General MIDI font first, then the common ones, then any other.
    QStringList names{QStringLiteral("default-GM.sf2"), QStringLiteral("FluidR3_GM.sf2"),
                      QStringLiteral("TimGM6mb.sf2")};
    names += folder.entryList({QStringLiteral("*.sf2")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo font(folder.filePath(name));
        if (font.isFile() && font.isReadable())
            return font.absoluteFilePath();
    }
    return {};
}

QString MidiSource::UnplayableReason(const QString& path) {
    if (!IsMidiPath(path) || !SoundFont().isEmpty())
        return {};
    return QStringLiteral("no MIDI sound font is installed; install the package "
                          "timgm6mb-soundfont or fluid-soundfont-gm");
}

bool MidiSource::Register(mpv_handle* handle) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { // fluidsynth's own messages would go to the terminal
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
    const MpvLibrary* mpv = Mpv();
    return mpv && mpv->streamCbAddRo &&
           mpv->streamCbAddRo(handle, kProtocol, nullptr, OpenStream) >= 0;
}

QByteArray MidiSource::MpvPath(const QString& path) {
    return IsMidiPath(path) ? QByteArray(kPrefix) + path.toUtf8() : path.toUtf8();
}
