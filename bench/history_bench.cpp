// Keeping the version a save replaces, in a history that already holds the most copies the
// settings allow (1000) and 3000 stray names, so that every save prunes one; against the floor
// of writing the same copy alone through the atomic writer.
#include "common/AtomicFile.h"
#include "history/History.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace telvari;

namespace {

constexpr long long kStart = 1797327012250; // 2026-12-15 09:30:12.250 UTC

struct Folder {
    fs::path path;
    Folder() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("telvari-bench-" + std::to_string(rd()));
        fs::create_directories(path / history::kFolderName);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string kContent(8000, 'x'); // the size of a DALI rules file with a few hundred rows

history::Clock::time_point at(long long ms) { return history::Clock::time_point(std::chrono::milliseconds(ms)); }

void BM_KeepCopyInAFullHistory(benchmark::State& state) {
    Folder f;
    const fs::path h = f.path / history::kFolderName;
    for (int i = 0; i < 1000; ++i)
        std::ofstream(h / ("DALI2_Access.xml." + history::stampOf(at(kStart - 1000 + i)))) << kContent;
    for (int i = 0; i < 3000; ++i) std::ofstream(h / ("stray-" + std::to_string(i))) << "";
    const fs::path file = f.path / "DALI2_Access.xml";
    std::ofstream(file) << kContent;
    long long now = kStart;
    for (auto _ : state)
        if (!history::keepCopy(file, 1000, at(now++))) state.SkipWithError("no copy kept");
}

void BM_FloorWriteTheCopyAlone(benchmark::State& state) {
    Folder f;
    const fs::path copy = f.path / history::kFolderName / "DALI2_Access.xml.copy";
    for (auto _ : state)
        if (!writeFileAtomic(copy, kContent)) state.SkipWithError("not written");
}

} // namespace

BENCHMARK(BM_KeepCopyInAFullHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWriteTheCopyAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
