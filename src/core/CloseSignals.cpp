#include "core/CloseSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1}; // read end, write end: set before the handler is installed
constexpr int kSignals[] = {SIGTERM, SIGINT};

extern "C" void OnCloseSignal(int signal) {
    const int saved = errno;
    // The next one of this signal ends the program as it would have without us.
    std::signal(signal, SIG_DFL);
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}
} // namespace

CloseSignals::CloseSignals() {
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals then end the program as before
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseSignals::Drain);
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

CloseSignals::~CloseSignals() {
    if (!notifier_)
        return;
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void CloseSignals::Drain() {
    unsigned char byte = 0;
    while (read(pipeEnds[0], &byte, 1) == 1)
        emit closeRequested(byte);
}
