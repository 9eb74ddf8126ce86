/*
 * Relays termination signals through a nonblocking pipe: the handler writes one byte, a socket
 * notifier on the read end wakes the event loop, and the slot drains the pipe and runs the stored
 * function.
 */
#include "shell/beendigung.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sonabel {

namespace {

// The handler may only write to a pipe; the event loop reads it.
int rohr[2] = {-1, -1};

void SignalEmpfangen(int) {
    const char zeichen = 1;
    [[maybe_unused]] auto n = ::write(rohr[1], &zeichen, 1);
}

} // namespace

Beendigungssignale::Beendigungssignale(std::function<void()> beenden, QObject* eltern)
    : QObject(eltern), beenden_(std::move(beenden)) {
    // If the pipe cannot be made, no notifier or handler is installed and the signals keep their
    // default action.
    if (::pipe2(rohr, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    melder_ = new QSocketNotifier(rohr[0], QSocketNotifier::Read, this);
    connect(melder_, &QSocketNotifier::activated, this, [this] {
        char zeichen;
        // Several signals that arrive before one wakeup are drained together and give a single
        // call.
        while (::read(rohr[0], &zeichen, 1) > 0) {
        }
        if (beenden_) {
            beenden_();
        }
    });
    struct sigaction aktion {};
    aktion.sa_handler = SignalEmpfangen;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &aktion, nullptr);
    }
}

Beendigungssignale::~Beendigungssignale() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    delete melder_;
    for (int& ende : rohr) {
        if (ende >= 0) {
            ::close(ende);
            ende = -1;
        }
    }
}

} // namespace sonabel
