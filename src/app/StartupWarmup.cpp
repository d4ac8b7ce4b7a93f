#include "app/StartupWarmup.h"

#include "skin/SkinArt.h"

#include <QString>
#include <QThread>

#include <fontconfig/fontconfig.h>

StartupWarmup::StartupWarmup() {
    // The toolkit takes the first thread that asks for its thread data for the program's main
    // thread. The worker below reads files through the toolkit: without this, it could be that
    // thread, and the application object made later on the real main thread would then be on
    // the "wrong" thread (a warning, and events that may never be delivered).
    QThread::currentThread();
    worker_ = std::thread([this] {
        // The toolkit's font database asks for the configuration first; once loaded it is
        // shared by the whole process.
        FcInit();
        SkinArt::DecodeAhead(QStringLiteral("frmPlayer"), stop_);
    });
}

StartupWarmup::~StartupWarmup() {
    stop_.store(true);
    if (worker_.joinable())
        worker_.join();
}
