#pragma once

#include "analysis/PointsList.h"
#include "common/Status.h"

#include <filesystem>
#include <string>

namespace telvari {
class TextTable;
}

// The points list as a file, in each of its formats. This part draws the PDF with cairo and
// pango and so is a library of its own beside the core; the command line and the window both
// link it, and neither needs a display for it.
namespace telvari::analysis {

// A4 landscape pages: the title and the identity on the first, then the table, its header
// row again on every page, a row too tall for a page carried on over the next; the page
// number and count at the foot.
std::string pointsPdf(const PointsList& list, const TextTable& texts);

// The document in the given format.
std::string renderReport(const PointsList& list, ReportFormat format, const TextTable& texts);

// Why a report was not saved; a command line tells a wrong request from a failed write.
enum class ReportFault { None, Format, Project, Write };

struct ReportSave {
    ReportFault fault = ReportFault::None;
    Status status; // the reason, when fault is not None
};

// Reads the project and writes its points list to `target` in the format its extension
// names, through the atomic writer: on any failure the target is as it was.
ReportSave saveReport(const std::filesystem::path& projectFolder, const std::filesystem::path& target,
                      const TextTable& texts);

} // namespace telvari::analysis
