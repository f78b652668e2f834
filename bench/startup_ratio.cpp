// Start-up of the configurator against an empty Qt dialog application: both run as whole
// processes on the offscreen platform, alternating, the median wall time and the median peak
// memory of each. Usage: bench_startup_ratio FLOOR_PROGRAM PROGRAM [RUNS]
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FLOOR_PROGRAM PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    runOnce(argv[1]); // warm the caches for both
    runOnce(argv[2]);
    std::vector<double> floorMs, floorMb, ms, mb;
    for (int i = 0; i < runs; ++i) {
        const Run f = runOnce(argv[1]), r = runOnce(argv[2]);
        floorMs.push_back(f.ms);
        floorMb.push_back(f.peakMb);
        ms.push_back(r.ms);
        mb.push_back(r.peakMb);
    }
    const std::string command = std::string("bench_startup_ratio ... ") + std::to_string(runs);
    bench::tableRow("start-up, every window created (wall)", median(ms), median(floorMs), 1.5, command);
    bench::tableRow("start-up, every window created (peak memory)", median(mb), median(floorMb), 2.0, command, "MB");
    return 0;
}
