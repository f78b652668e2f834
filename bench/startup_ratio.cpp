// Start-up of the configurator against two floors, an empty Qt dialog application and a
// window that draws one label in the same font: all run as whole processes on the offscreen
// platform, in turn, the median wall time and the median peak memory of each.
// Usage: bench_startup_ratio EMPTY_DIALOG LABEL_WINDOW PROGRAM [RUNS]
#include "BenchTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

struct Run {
    double ms;
    double peakMb;
};

Run runOnce(const char* program) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) std::exit(2);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The programs' own chatter (platform notes) is not part of the table.
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {ms, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s EMPTY_DIALOG LABEL_WINDOW PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 20;
    for (int p = 1; p <= 3; ++p) runOnce(argv[p]); // warm the caches for each
    std::vector<double> dialogMs, dialogMb, labelMs, ms, mb;
    for (int i = 0; i < runs; ++i) {
        const Run d = runOnce(argv[1]), l = runOnce(argv[2]), r = runOnce(argv[3]);
        dialogMs.push_back(d.ms);
        dialogMb.push_back(d.peakMb);
        labelMs.push_back(l.ms);
        ms.push_back(r.ms);
        mb.push_back(r.peakMb);
    }
    const std::string command = std::string("bench_startup_ratio ... ") + std::to_string(runs);
    bench::tableRow("start-up, every window created (wall)", median(ms), median(dialogMs), 1.5, command);
    bench::tableRow("start-up against a window drawing one label (wall)", median(ms), median(labelMs), 1.3, command);
    bench::tableRow("start-up, every window created (peak memory)", median(mb), median(dialogMb), 2.0, command, "MB");
    return 0;
}
