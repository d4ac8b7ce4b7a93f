// The MIDI file reader: any bytes are read or refused without reading outside them; what is
// read is in time order and inside the length.
#include "FuzzSupport.h"
#include "media/SmfReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<MidiEvent> events;
    qint64 frames = 0;
    if (!ReadSmf(bytes, 44100, events, frames)) {
        if (!events.empty() || frames != 0)
            std::abort();
        return 0;
    }
    qint64 last = 0;
    for (const MidiEvent& event : events) {
        if (event.frame < last || event.frame > frames || !(event.status & 0x80) ||
            event.data1 > 0x7f || event.data2 > 0x7f)
            std::abort();
        last = event.frame;
    }
    if (frames < 44100 || frames > qint64{6} * 3600 * 44100)
        std::abort();
    return 0;
}
