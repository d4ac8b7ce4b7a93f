#include "media/MpvLibrary.h"

#include "media/SharedLibrary.h"

#include <malloc.h>

#include <atomic>
#include <mutex>

namespace {

MpvLibrary library;
bool loaded = false;
QString loadError;
std::once_flag loading;
std::atomic<const MpvLibrary*> standIn{nullptr};

void Load() {
    // Each file libmpv opens is probed in a zeroed buffer of 10 MiB, freed at once. glibc raises
    // its threshold for mapping large blocks to the size of each mapped block freed, so from the
    // second file on that buffer would come from the heap and stay resident for good: the
    // threshold is fixed at its default, and such blocks go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    SharedLibrary so;
    MpvLibrary& l = library;
    loaded = so.Open({"libmpv.so.2", "libmpv.so.1", "libmpv.so"}) &&
             so.Resolve("mpv_create", l.create) && so.Resolve("mpv_initialize", l.initialize) &&
             so.Resolve("mpv_terminate_destroy", l.terminateDestroy) &&
             so.Resolve("mpv_set_option", l.setOption) &&
             so.Resolve("mpv_set_option_string", l.setOptionString) &&
             so.Resolve("mpv_command", l.command) &&
             so.Resolve("mpv_get_property", l.getProperty) &&
             so.Resolve("mpv_set_property", l.setProperty) &&
             so.Resolve("mpv_observe_property", l.observeProperty) &&
             so.Resolve("mpv_wait_event", l.waitEvent) &&
             so.Resolve("mpv_set_wakeup_callback", l.setWakeupCallback) &&
             so.Resolve("mpv_stream_cb_add_ro", l.streamCbAddRo);
    loadError = so.Error();
}

} // namespace

const MpvLibrary* Mpv() {
    if (const MpvLibrary* table = standIn.load(std::memory_order_acquire))
        return table;
    std::call_once(loading, Load);
    return loaded ? &library : nullptr;
}

QString MpvLoadError() {
    return Mpv() ? QString() : loadError;
}

void UseMpvStandIn(const MpvLibrary* table) {
    standIn.store(table, std::memory_order_release);
}
