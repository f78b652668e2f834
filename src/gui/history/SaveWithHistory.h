#pragma once

#include "common/Status.h"
#include "history/History.h"

#include <filesystem>
#include <functional>

class QWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// Every save of a project file from a window: the version in force is kept in the project's
// history first (as many as the settings keep), then `save` runs. When no version could be
// kept the reason is shown as a warning and the save goes on; the save's own outcome is
// returned untouched, for the caller to report as it always has.
// Shows as a warning why no earlier version was kept, if none was, and hands on what the save
// itself came to.
Status reportKept(QWidget* parent, const Shell& shell, Prompter& prompter, const history::SaveOutcome& out);

Status saveWithHistory(QWidget* parent, const Shell& shell, Prompter& prompter, const std::filesystem::path& file,
                       const std::function<Status()>& save);

} // namespace telvari::gui
