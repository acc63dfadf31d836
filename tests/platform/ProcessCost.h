#pragma once
// What work costs this process: its processor time (a loaded machine does not
// lengthen it) and how far it lifts the peak resident size.

#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <utility>

namespace korvane::test {

// Instrumented builds run several times slower; goals of time are widened by it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr double kSanitizerSlowdown = 5.0;
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif

inline double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time work takes.
template <typename Work>
double SecondsOf(Work work) {
    const double start = ProcessorSeconds();
    work();
    return ProcessorSeconds() - start;
}

inline long StatusKiB(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The processor seconds of work, and how many KiB it lifted the peak resident size
// past the resident size before it (the peak is reset first where the system lets
// it be; otherwise past the peak before).
template <typename Work>
std::pair<double, long> CostOf(Work work) {
    QFile reset("/proc/self/clear_refs");
    const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const long before = StatusKiB(peakReset ? "VmRSS:" : "VmHWM:");
    const double seconds = SecondsOf(work);
    return {seconds, StatusKiB("VmHWM:") - before};
}

}  // namespace korvane::test
