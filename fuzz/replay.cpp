// Feeds files to one harness and measures each, for fuzz/slow_check.sh:
//   fuzz_replay HARNESS [FILE...]      (no FILE: one name a line on stdin)
// One line per file once it is done, in the order given:
//   ok CPU_MS WALL_MS MB FILE
// the processor time of all the process's threads, the wall time, and the
// memory it added at its peak (resident, above the process before it); or
//   unreadable FILE
// A
// file still running after QUORVEL_REPLAY_HANG seconds (default 60) ends the
// process with the line "hang FILE" and status 3, so the caller can go on
// after it; a crash ends it without a line.
#include "fuzz/Harnesses.h"

#include <QFile>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Makes the peak resident size start again from the present one; false where
// the kernel does not offer it (the peak then only shows new highs).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

long peakKb(bool reset)
{
    if (reset) return statusKb("VmHWM");
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

using Clock = std::chrono::steady_clock;

std::vector<std::string> files;
std::atomic<Clock::rep> started{0}; // when the current file began; 0 between files
std::atomic<std::size_t> current{0};

// Ends the process when one file runs past the limit.
void watch(double limitSeconds)
{
    const auto limit = std::chrono::duration<double>(limitSeconds);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::rep at = started.load();
        if (at != 0 && Clock::now().time_since_epoch() - Clock::duration(at) > limit) {
            std::printf("hang %s\n", files[current.load()].c_str());
            std::fflush(stdout);
            std::_Exit(3);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HARNESS [FILE...]\n", argv[0]);
        return 2;
    }
    fuzz::Entry entry = nullptr;
    for (const fuzz::Harness& h : fuzz::All())
        if (std::string(h.name) == argv[1]) entry = h.entry;
    if (!entry) {
        std::fprintf(stderr, "no harness %s\n", argv[1]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) files.emplace_back(argv[i]);
    if (argc == 2) {
        std::string line;
        while (std::getline(std::cin, line))
            if (!line.empty()) files.push_back(line);
    }

    fuzz::Prepare();
    // What the first input would pay alone (the canvas made, fonts and
    // codecs loaded) is paid here, by today's seeds, unmeasured.
    for (const auto& [name, bytes] : fuzz::Seeds(QString::fromLatin1(argv[1])))
        entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    const char* hang = std::getenv("QUORVEL_REPLAY_HANG");
    std::thread(watch, hang && std::atof(hang) > 0 ? std::atof(hang) : 60.0).detach();

    for (std::size_t i = 0; i < files.size(); ++i) {
        QFile f(QString::fromStdString(files[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::printf("unreadable %s\n", files[i].c_str());
            continue;
        }
        const QByteArray bytes = f.readAll();
        f.close();

        // What earlier files freed goes back first, so that this one's peak
        // is measured from the process as it is between files.
        malloc_trim(0);
        const bool reset = resetPeak();
        const long before = reset ? statusKb("VmRSS") : peakKb(false);
        current = i;
        const auto wall0 = Clock::now();
        started = wall0.time_since_epoch().count();
        const double cpu0 = processorMs();

        entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));

        const double cpu = processorMs() - cpu0;
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
        started = 0;
        const long added = std::max(0L, peakKb(reset) - before);
        std::printf("ok %.0f %.0f %.1f %s\n", cpu, wall, double(added) / 1024.0, files[i].c_str());
        std::fflush(stdout);
    }
    // The application object lives to the end: leave without the static
    // destructors that would outlive it.
    std::fflush(nullptr);
    std::_Exit(0);
}
