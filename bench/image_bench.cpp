// Build_Bank of a full project (64 devices, 256 enabled rules, 250 functions) against the
// floor of loading and parsing the same three files alone; prints the ratio at the end.
#include "BenchTable.h"
#include "FullProject.h"
#include "common/Xml.h"
#include "image/BankCompiler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace telvari;

namespace {

fs::path gProject;

void BM_BuildBank(benchmark::State& state) {
    image::BankCompiler compiler;
    for (auto _ : state) {
        const Status s = compiler.Build_Bank(gProject);
        if (!s) state.SkipWithError(s.error().c_str());
        benchmark::DoNotOptimize(compiler.image().data());
    }
}
BENCHMARK(BM_BuildBank);

// The floor: reading and parsing the three project files, nothing else.
void BM_ParseFilesOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* name : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"}) {
            pugi::xml_document doc;
            const Status s = xml::load(doc, gProject / name);
            if (!s) state.SkipWithError(s.error().c_str());
            benchmark::DoNotOptimize(doc.first_child());
        }
    }
}
BENCHMARK(BM_ParseFilesOnly);

// Keeps each benchmark's mean real time so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean stands for the benchmark; without, its one run does.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (mean || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    std::random_device rd;
    gProject = fs::temp_directory_path() / ("telvari-bench-image-" + std::to_string(rd()));
    bench::makeFullProject(gProject);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto build = reporter.times.find("BM_BuildBank"), parse = reporter.times.find("BM_ParseFilesOnly");
    if (build != reporter.times.end() && parse != reporter.times.end() && parse->second > 0) {
        std::cout << "Build_Bank / parse-only ratio: " << build->second / parse->second << std::endl;
        // Google Benchmark reports nanoseconds here.
        bench::tableRow("Build_Bank of a full project", build->second / 1e6, parse->second / 1e6, 1.5, "bench_image");
    }
    benchmark::Shutdown();

    std::error_code ec;
    fs::remove_all(gProject, ec);
    return 0;
}
