#include "platform/window/EndSignals.h"

#include "platform/window/WindowInternal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

namespace {

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal arrived that has not been handed over yet.
volatile std::sig_atomic_t g_pending = 0;
EndRequestHandler g_handler = nullptr;
// The signal handler writes a byte here to wake a host event loop that
// waits for events; the notifier on the read end hands the signal over.
int g_wakeFds[2] = {-1, -1};
QSocketNotifier* g_notifier = nullptr;

void OnEndSignal(int)
{
    const int saved = errno;
    g_pending = 1;
    if (g_wakeFds[1] >= 0) {
        const char byte = 1;
        ssize_t written = ::write(g_wakeFds[1], &byte, 1);
        (void)written;
    }
    errno = saved;
}

bool OpenWakePipe()
{
    if (g_wakeFds[0] >= 0)
        return true;
    if (::pipe2(g_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wakeFds[0] = g_wakeFds[1] = -1;
        return false;
    }
    return true;
}

void DrainWakePipe()
{
    char buffer[64];
    while (g_wakeFds[0] >= 0 && ::read(g_wakeFds[0], buffer, sizeof buffer) > 0) {
    }
}

// The notifier needs the host application; it is made at the first look
// at the queue once there is one.
void EnsureNotifier()
{
    if (g_notifier != nullptr || g_wakeFds[0] < 0 || !win::HaveApplication())
        return;
    g_notifier = new QSocketNotifier(g_wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_notifier, &QSocketNotifier::activated, []() { win::DeliverEndSignals(); });
}

} // namespace

void CatchEndSignals(EndRequestHandler handler)
{
    g_handler = handler;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (handler != nullptr && OpenWakePipe()) {
        action.sa_handler = OnEndSignal;
        action.sa_flags = SA_RESTART;
    } else {
        action.sa_handler = SIG_DFL;
    }
    for (int sig : kEndSignals)
        ::sigaction(sig, &action, nullptr);
}

namespace win {

void DeliverEndSignals()
{
    EnsureNotifier();
    if (g_pending == 0)
        return;
    DrainWakePipe();
    // Signals that arrive while the handler runs wait for the next look.
    g_pending = 0;
    if (g_handler != nullptr)
        g_handler();
}

} // namespace win

} // namespace vel
