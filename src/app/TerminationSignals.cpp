/*
 * Routes SIGTERM, SIGHUP and SIGINT into the Qt event loop. The constructor makes a socket pair,
 * watches its read end with a QSocketNotifier and installs OnSignal, which only writes the signal
 * number as one byte; ReadSignal then reads that byte in the event loop and emits Received. The
 * destructor restores default handling before closing the pair, so no handler writes to a closed
 * descriptor.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> TERMINATION_SIGNALS { SIGTERM, SIGHUP, SIGINT };

// [0] written by the handler, [1] read by the notifier.
int g_pipe[2] = { -1, -1 };

void OnSignal(int signal)
{
    // write may change errno, and the interrupted code may depend on the value errno had.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void Handle(void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : TERMINATION_SIGNALS)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent)
    : QObject(parent)
{
    // If the pair cannot be made, no handlers are installed and m_notifier stays null, which the
    // destructor checks.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);
    Handle(OnSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!m_notifier)
        return;
    Handle(SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TTerminationSignals::ReadSignal()
{
    unsigned char byte = 0;
    // One byte is read per activation; if several signals arrived, the notifier fires again while
    // bytes remain.
    if (::read(g_pipe[1], &byte, 1) == 1)
        emit Received(byte);
}
