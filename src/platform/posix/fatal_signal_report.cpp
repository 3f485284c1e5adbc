#include "platform/posix/fatal_signal_report.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

// Everything reached from a signal handler below is async-signal-safe: fixed buffers prepared
// at installation, clock_gettime, getpid, open, write, close, rename, sigaction and raise. No
// allocation, no locks, no Qt, no stdio.

namespace inkvale {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

constexpr std::size_t maxPath = 4096;
constexpr std::size_t maxRelease = 512;    // 64 bytes of version, escaped at worst six times longer
constexpr std::size_t maxException = 1024; // bytes of what() kept in the report
constexpr std::size_t reportCapacity = 4096;

char g_folder[maxPath];
std::size_t g_folderLength = 0;
char g_release[maxRelease]; // already escaped for a JSON string
std::size_t g_releaseLength = 0;

// One report per process: the first fatal event writes it, later ones (a second thread
// crashing, the abort() that follows an uncaught exception) only end the process.
std::atomic<bool> g_reported{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::terminate_handler g_previousTerminate = nullptr;

// Big enough for the handler and its report buffer, with room to spare.
alignas(16) char g_signalStack[64 * 1024];

// A fixed-size text builder; what does not fit is cut off, never written past the end.
class Text {
public:
    void add(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && m_length < sizeof m_data; ++i)
            m_data[m_length++] = s[i];
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void add(long long value) {
        char digits[24];
        std::size_t n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative)
            add("-", 1);
        while (n > 0)
            add(&digits[--n], 1);
    }
    // The bytes as the inside of a JSON string: quotes, backslashes and control characters
    // escaped, anything that is not well-formed UTF-8 replaced, at most `limit` input bytes.
    void addJsonString(const char* s, std::size_t limit) {
        std::size_t i = 0;
        while (i < limit && s[i] != '\0') {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"' || c == '\\') {
                const char escaped[2] = {'\\', char(c)};
                add(escaped, 2);
                ++i;
            } else if (c < 0x20 || c == 0x7f) {
                static const char hex[] = "0123456789abcdef";
                const char escaped[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
                add(escaped, 6);
                ++i;
            } else if (c < 0x80) {
                add(&s[i], 1);
                ++i;
            } else {
                const std::size_t n = utf8SequenceLength(s + i, limit - i);
                if (n == 0) {
                    add("\\ufffd");
                    ++i;
                } else {
                    add(s + i, n);
                    i += n;
                }
            }
        }
    }

    const char* data() const { return m_data; }
    std::size_t length() const { return m_length; }

private:
    // The length of the well-formed UTF-8 sequence at s, or 0.
    static std::size_t utf8SequenceLength(const char* s, std::size_t available) {
        const auto lead = static_cast<unsigned char>(s[0]);
        std::size_t n;
        unsigned int min;
        unsigned int code;
        if (lead >= 0xc2 && lead <= 0xdf) {
            n = 2, min = 0x80, code = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            n = 3, min = 0x800, code = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            n = 4, min = 0x10000, code = lead & 0x07;
        } else {
            return 0;
        }
        if (n > available)
            return 0;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[k]);
            if ((c & 0xc0) != 0x80)
                return 0;
            code = (code << 6) | (c & 0x3f);
        }
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return 0;
        return n;
    }

    char m_data[reportCapacity];
    std::size_t m_length = 0;
};

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= std::size_t(n);
    }
    return true;
}

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Starts the report: the fields every crash report has, ending in a comma.
void beginReport(Text& report, long long timestamp) {
    report.add("{\"kind\":\"crash\",\"timestamp\":");
    report.add(timestamp);
    report.add(",\"release\":\"");
    report.add(g_release, g_releaseLength);
    report.add("\",\"platform\":\"linux\",");
}

// Writes the finished report under a temporary name and renames it into place.
void saveReport(const Text& report, long long timestamp) {
    if (g_folderLength == 0)
        return;
    Text path;
    path.add(g_folder, g_folderLength);
    path.add("/");
    path.add(timestamp);
    path.add("-crash-");
    path.add(static_cast<long long>(getpid()));
    path.add(".json");
    Text partial = path;
    partial.add(".partial");
    // Both names must have fitted whole, with room for the terminating zero.
    if (partial.length() >= maxPath)
        return;
    char finalName[maxPath];
    char partialName[maxPath];
    std::memcpy(finalName, path.data(), path.length());
    finalName[path.length()] = '\0';
    std::memcpy(partialName, partial.data(), partial.length());
    partialName[partial.length()] = '\0';

    const int fd = ::open(partialName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = writeAll(fd, report.data(), report.length());
    ::close(fd);
    if (written)
        ::rename(partialName, finalName);
    else
        ::unlink(partialName);
}

void writeSignalReport(int sig) {
    const long long timestamp = nowMs();
    Text report;
    beginReport(report, timestamp);
    report.add("\"reason\":\"signal\",\"signal\":");
    report.add(static_cast<long long>(sig));
    report.add(",\"signalName\":\"");
    report.add(signalName(sig));
    report.add("\"}");
    saveReport(report, timestamp);
}

void writeTerminateReport(bool uncaught, const char* what) {
    const long long timestamp = nowMs();
    Text report;
    beginReport(report, timestamp);
    if (!uncaught) {
        report.add("\"reason\":\"terminate\"}");
    } else {
        report.add("\"reason\":\"uncaught exception\"");
        if (what) {
            report.add(",\"exception\":\"");
            report.addJsonString(what, maxException);
            report.add("\"");
        }
        report.add("}");
    }
    saveReport(report, timestamp);
}

void onFatalSignal(int sig) {
    const int savedErrno = errno;
    if (!g_reported.exchange(true))
        writeSignalReport(sig);
    // Die of the same signal, as if we had never been here: the default action comes back and
    // the signal is raised again; it is delivered as soon as this handler returns (or, for a
    // fault, the faulting instruction runs again and faults for good).
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(sig, &defaultAction, nullptr);
    errno = savedErrno;
    raise(sig);
}

// Not a signal handler: the C++ runtime calls it on the thread that failed, so it may look at
// the exception. It still writes through the same fixed buffers, since it often runs after
// memory ran out.
[[noreturn]] void onTerminate() {
    if (!g_reported.exchange(true)) {
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                writeTerminateReport(true, e.what());
            } catch (...) {
                writeTerminateReport(true, nullptr);
            }
        } else {
            writeTerminateReport(false, nullptr);
        }
    }
    // The runtime's own handler says on standard error what was thrown, then aborts.
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void copyInto(char* target, std::size_t capacity, std::size_t& length, const QByteArray& bytes) {
    length = std::min<std::size_t>(bytes.size(), capacity);
    std::memcpy(target, bytes.constData(), length);
}

} // namespace

void FatalSignalReport::install(const QString& folder, const QString& release) {
    // Prepared before the handlers can run, and never changed while they might.
    const QByteArray folderBytes = QFile::encodeName(folder);
    if (std::size_t(folderBytes.size()) < maxPath - 64)
        copyInto(g_folder, maxPath, g_folderLength, folderBytes);
    else
        g_folderLength = 0; // too long to hold a file name as well: no report, still the signal
    Text escapedRelease;
    const QByteArray releaseBytes = release.toUtf8();
    escapedRelease.addJsonString(releaseBytes.constData(), 64);
    copyInto(g_release, maxRelease, g_releaseLength,
             QByteArray(escapedRelease.data(), qsizetype(escapedRelease.length())));

    // A stack of their own, so that running out of stack can still be reported.
    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (const int sig : fatalSignals)
        sigaction(sig, &action, nullptr);

    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate)
        g_previousTerminate = previous;
}

} // namespace inkvale
