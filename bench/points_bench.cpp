// The chains and the points list of a full project (64 devices, 256 rules, 250 functions; the
// rules' chains run up to all 250 functions) beside the project's load time: Set Communication
// and the two DALI files read as their pages read them. Each figure should stay under 20 ms.
// Prints one table row per figure: its median against the load time, and the verdict on 20 ms.
#include "BenchTable.h"
#include "FullProject.h"
#include "analysis/Chains.h"
#include "analysis/PointsList.h"
#include "analysis/PointsReport.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

constexpr double kTargetMs = 20;

double timed(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        f();
        times.push_back(msSince(start));
    }
    return median(times);
}

void row(const std::string& figure, double ms, double load, int runs) {
    std::printf("| %s | %.3f ms | %.3f ms | %.2f | < %.0f ms | %s | bench_points %d |\n", figure.c_str(), ms, load,
                load > 0 ? ms / load : 0, kTargetMs, ms < kTargetMs ? "within" : "OVER", runs);
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvari;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::filesystem::path program =
        std::filesystem::temp_directory_path() / ("telvari-points-bench-" + std::to_string(::getpid()));
    const std::filesystem::path project = bench::makeFullProgram(program, false);
    if (project.empty()) return 1;
    TextTable texts;
    texts.Set_Default_Texts();

    const double load = timed(runs, [&] {
        pargen::ParGen parGen;
        dali::DaliAccess dali;
        (void)parGen.load(project / pargen::kFileName);
        (void)dali.loadDevices(project / dali::kDevicesFile);
        (void)dali.loadRules(project / dali::kRulesFile);
    });
    std::size_t rules = 0;
    const double chains = timed(runs, [&] { rules = analysis::functionChains(project).chains.rules.size(); });
    analysis::PointsList list;
    const double read = timed(runs, [&] { (void)analysis::readPointsList(project, list); });
    std::size_t pdfBytes = 0;
    std::printf("full project: %zu enabled rules, %zu points\n", rules, list.lines.size());
    row("chains (full project) against its load", chains, load, runs);
    row("points list read: identity, rules, chains (full project)", read, load, runs);
    const struct {
        const char* name;
        analysis::ReportFormat format;
    } formats[] = {{"CSV", analysis::ReportFormat::Csv},
                   {"HTML", analysis::ReportFormat::Html},
                   {"PDF", analysis::ReportFormat::Pdf}};
    for (const auto& f : formats) {
        const double ms = timed(runs, [&] {
            const std::string bytes = analysis::renderReport(list, f.format, texts);
            if (f.format == analysis::ReportFormat::Pdf) pdfBytes = bytes.size();
        });
        row(std::string("points list read and rendered as ") + f.name + " (full project)", read + ms, load, runs);
    }
    std::printf("PDF: %zu bytes\n", pdfBytes);
    std::filesystem::remove_all(program);
    return 0;
}
