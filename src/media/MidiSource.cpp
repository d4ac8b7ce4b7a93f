#include "media/MidiSource.h"

#include "media/MpvLibrary.h"
#include "media/SharedLibrary.h"
#include "media/SmfReader.h"

#include <mpv/stream_cb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// MpvPath builds addresses with kPrefix and OpenStream strips it, so kPrefix must stay kProtocol
// followed by "://".
constexpr char kProtocol[] = "jukora-midi";
constexpr char kPrefix[] = "jukora-midi://";
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4; // 16-bit stereo
constexpr int kHeaderBytes = 44;
// 16 << 20 is 16 MiB; a larger file is refused before being read.
constexpr qint64 kMostFileBytes = 16 << 20; // a MIDI file is kilobytes; more is not one
constexpr double kMostSeconds = 6 * 3600;   // keeps the WAV data size within 32 bits
constexpr double kReleaseSeconds = 1.0;     // the last notes die away after the last event
// Caps one Read at 16384 frames (65536 bytes), so libmpv may get fewer bytes than it asked for and
// calls again.
constexpr int kMostFramesPerRead = 16384;

// libfluidsynth, opened when the first MIDI file is to be played: with the libraries it brings
// (sound servers, sample files, readline) it would add some 40 to every start. The functions
// used, each kept in the table under its own name:
#define JUKORA_FLUIDSYNTH_FUNCTIONS(X)                                                             \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_noteon)                                                                          \
    X(fluid_synth_noteoff)                                                                         \
    X(fluid_synth_key_pressure)                                                                    \
    X(fluid_synth_cc)                                                                              \
    X(fluid_synth_program_change)                                                                  \
    X(fluid_synth_channel_pressure)                                                                \
    X(fluid_synth_pitch_bend)                                                                      \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_write_s16)                                                                       \
    X(fluid_set_log_function)
// One pointer per listed function, typed from the real declaration; all stay nullptr until
// LoadFluidSynth resolves them.
struct FluidSynth {
#define JUKORA_DECLARE(name) decltype(&::name) name = nullptr;
    JUKORA_FLUIDSYNTH_FUNCTIONS(JUKORA_DECLARE)
#undef JUKORA_DECLARE
};

FluidSynth fluid;
bool fluidLoaded = false;
std::once_flag fluidLoading;

void LoadFluidSynth() {
    SharedLibrary so;
    fluidLoaded = so.Open({"libfluidsynth.so.3"});
// The && stops resolving at the first failure, so fluidLoaded ends true only when the library
// opened and every function was found.
#define JUKORA_RESOLVE(name) fluidLoaded = fluidLoaded && so.Resolve(#name, fluid.name);
    JUKORA_FLUIDSYNTH_FUNCTIONS(JUKORA_RESOLVE)
#undef JUKORA_RESOLVE
    if (fluidLoaded) // its own messages would go to the terminal
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid.fluid_set_log_function(level, nullptr, nullptr);
}

// The synthesizer's library, loaded on the first call (from any thread), or nullptr.
const FluidSynth* Fluid() {
    // Threads that arrive during the first load wait for it; later calls only read the flag.
    std::call_once(fluidLoading, LoadFluidSynth);
    return fluidLoaded ? &fluid : nullptr;
}

// One open MIDI file: its events, the synthesizer and where the stream stands.
class MidiStream {
public:
    explicit MidiStream(const FluidSynth& fluidSynth) : fs_(fluidSynth) {}
    ~MidiStream() {
        if (synth_)
            fs_.delete_fluid_synth(synth_);
        if (settings_)
            fs_.delete_fluid_settings(settings_);
    }

    // The file is parsed before any synthesizer exists, and a file with no frames fails. On a
    // later failure the settings or synth already made stay in the members, and the destructor
    // frees them.
    bool Open(const QString& path, const QString& soundFont) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMostFileBytes)
            return false;
        if (!ReadSmf(file.readAll(), kRate, events_, frames_) || frames_ <= 0)
            return false;
        settings_ = fs_.new_fluid_settings();
        if (!settings_)
            return false;
        fs_.fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fs_.fluid_settings_setnum(settings_, "synth.gain", 0.5);
        synth_ = fs_.new_fluid_synth(settings_);
        return synth_ && fs_.fluid_synth_sfload(synth_, QFile::encodeName(soundFont).constData(),
                                                1) != FLUID_FAILED;
    }

    // For example, one second is 44100 frames: 44 + 44100 × 4 = 176444 bytes.
    qint64 Size() const { return kHeaderBytes + frames_ * kFrameBytes; }

    // Returns at most the header's remaining bytes, or whole rendered frames cut by `skip` and
    // `bytes`, and 0 at the end. For example, at position 50 with 10 bytes wanted: frame 1, skip
    // 2, wanted (10 + 2 + 3) / 4 = 3 frames, so 12 bytes are rendered and bytes 2 to 11 are
    // copied.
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
        // Rendering moves forward only. After a seek, or after a read that ended inside a frame,
        // the synthesizer is rebuilt at the frame asked for.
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

    // Only the byte place moves; the next Read puts the synthesizer there. An offset equal to Size
    // is accepted and reads as the end.
    int64_t Seek(int64_t offset) {
        if (offset < 0 || offset > Size())
            return MPV_ERROR_GENERIC;
        position_ = offset;
        return offset;
    }

private:
    // A 44-byte little-endian RIFF/WAVE header: the RIFF size is 36 + data, the byte rate is 44100
    // × 4 = 176400, and the block align is 4.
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

    void Apply(const MidiEvent& e) {
        const int channel = e.status & 0x0f;
        switch (e.status & 0xf0) {
        case 0x80:
            fs_.fluid_synth_noteoff(synth_, channel, e.data1);
            break;
        case 0x90:
            // A note-on with velocity 0 is a note-off in MIDI.
            if (e.data2)
                fs_.fluid_synth_noteon(synth_, channel, e.data1, e.data2);
            else
                fs_.fluid_synth_noteoff(synth_, channel, e.data1);
            break;
        case 0xa0:
            fs_.fluid_synth_key_pressure(synth_, channel, e.data1, e.data2);
            break;
        case 0xb0:
            fs_.fluid_synth_cc(synth_, channel, e.data1, e.data2);
            break;
        case 0xc0:
            fs_.fluid_synth_program_change(synth_, channel, e.data1);
            break;
        case 0xd0:
            fs_.fluid_synth_channel_pressure(synth_, channel, e.data1);
            break;
        case 0xe0:
            // Joins the 14-bit bend value, low 7 bits first: data1 0x00 and data2 0x40 give 8192,
            // the centre.
            fs_.fluid_synth_pitch_bend(synth_, channel, e.data1 | e.data2 << 7);
            break;
        default:
            break;
        }
    }

    // Starts the synthesizer afresh at `frame`: silent, with every program, controller and
    // pitch bend that earlier events set (notes that began before it are not sounded).
    void MoveTo(qint64 frame) {
        fs_.fluid_synth_system_reset(synth_);
        next_ = 0;
        for (; next_ < events_.size() && events_[next_].frame < frame; ++next_) {
            const int kind = events_[next_].status & 0xf0;
            // Note-on, note-off and key pressure are skipped so that no note is sounded; only
            // channel state is replayed.
            if (kind != 0x80 && kind != 0x90 && kind != 0xa0)
                Apply(events_[next_]);
        }
        frame_ = frame;
    }

    // Renders `count` frames from frame_, applying each event at its frame.
    void Render(qint16* out, int count) {
        while (count > 0) {
            // events_ must be in frame order: both this loop and MoveTo walk it front to back.
            while (next_ < events_.size() && events_[next_].frame <= frame_)
                Apply(events_[next_++]);
            // Rendering stops at the next event's frame, so each event takes effect at its exact
            // sample. Every event at or before frame_ has just been applied, so n is at least 1.
            const qint64 until =
                next_ < events_.size() ? events_[next_].frame : std::numeric_limits<qint64>::max();
            const int n = static_cast<int>(std::min<qint64>(count, until - frame_));
            // Writes interleaved stereo: left at offset 0 and right at offset 1, each with a
            // stride of 2 samples.
            fs_.fluid_synth_write_s16(synth_, n, out, 0, 2, out, 1, 2);
            out += 2 * n;
            frame_ += n;
            count -= n;
        }
    }

    std::vector<MidiEvent> events_;
    // An index into events_, valid only together with frame_; MoveTo sets both.
    size_t next_ = 0;     // the first event not applied yet
    qint64 frames_ = 0;   // the length
    qint64 frame_ = 0;    // the synthesizer's place
    qint64 position_ = 0; // the stream's place, in bytes
    std::vector<qint16> samples_;
    const FluidSynth& fs_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

// The cookie is the MidiStream that OpenStream released to libmpv.
int64_t ReadStream(void* cookie, char* buffer, uint64_t bytes) {
    return static_cast<MidiStream*>(cookie)->Read(buffer, bytes);
}
int64_t SeekStream(void* cookie, int64_t offset) {
    return static_cast<MidiStream*>(cookie)->Seek(offset);
}
int64_t StreamSize(void* cookie) {
    return static_cast<MidiStream*>(cookie)->Size();
}
// The stream's only owner after OpenStream; deleting it frees its synth and settings.
void CloseStream(void* cookie) {
    delete static_cast<MidiStream*>(cookie);
}

// The font and the library are checked before the file is parsed. The unique_ptr frees the stream
// on any failure, and ownership passes to libmpv only on success, through close_fn. The rest of
// the address is decoded as UTF-8, matching MpvPath.
int OpenStream(void*, char* uri, mpv_stream_cb_info* info) {
    const QByteArray address(uri);
    const QString soundFont = MidiSource::SoundFont();
    const FluidSynth* synthesizer = Fluid();
    if (!address.startsWith(kPrefix) || soundFont.isEmpty() || !synthesizer)
        return MPV_ERROR_LOADING_FAILED;
    auto stream = std::make_unique<MidiStream>(*synthesizer);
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

// The folder's own *.sf2 list may repeat a preferred name, which is harmless because the first
// readable file wins. A missing folder leaves nothing readable and gives empty text.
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

// The font is checked first, so a machine without one never loads libfluidsynth here.
QString MidiSource::UnplayableReason(const QString& path) {
    if (!IsMidiPath(path))
        return {};
    if (SoundFont().isEmpty())
        return QStringLiteral("no MIDI sound font installed");
    if (!Fluid())
        return QStringLiteral("MIDI synthesizer libfluidsynth not installed");
    return {};
}

bool MidiSource::Register(mpv_handle* handle) {
    const MpvLibrary* mpv = Mpv();
    return mpv && mpv->streamCbAddRo &&
           mpv->streamCbAddRo(handle, kProtocol, nullptr, OpenStream) >= 0;
}

// Non-MIDI paths go through unchanged, so callers can use this for every file.
QByteArray MidiSource::MpvPath(const QString& path) {
    return IsMidiPath(path) ? QByteArray(kPrefix) + path.toUtf8() : path.toUtf8();
}
