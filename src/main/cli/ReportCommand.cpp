#include "analysis/PointsReport.h"
#include "cli/Command.h"
#include "i18n/TextTable.h"

#include <iostream>
#include <memory>

namespace telvari::cli {

// `telvari-cli report PROJECT -o FILE.html|FILE.csv|FILE.pdf`: the points list of a project in
// the format its file's extension names. Exit 2 for another extension or a project that cannot
// be read, 1 when the file cannot be written (it is then as it was), 0 with the path written.
Command addReportCommand(CLI::App& app) {
    struct Options {
        std::string project, output;
    };
    auto o = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand(
        "report", "Write the points list of a project for the building-automation side: its BACnet identity and "
                  "every enabled DALI rule with the function chain it starts (HTML, CSV or PDF by extension)");
    sub->add_option("PROJECT", o->project, "Project folder")->required();
    sub->add_option("-o,--output", o->output, "File to write: .html, .csv or .pdf")->required();
    return {sub, [o] {
                TextTable texts;
                texts.Set_Default_Texts();
                const analysis::ReportSave saved = analysis::saveReport(o->project, o->output, texts);
                if (saved.fault != analysis::ReportFault::None) {
                    std::cerr << saved.status.text(texts) << '\n';
                    return saved.fault == analysis::ReportFault::Write ? 1 : 2;
                }
                std::cout << o->output << '\n';
                return 0;
            }};
}

} // namespace telvari::cli
