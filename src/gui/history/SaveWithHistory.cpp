/*
 * Joins a save to the project's history and splits the outcome in two: trouble with keeping a
 * version becomes a warning box, while the Status of the save itself goes back to the caller.
 */
#include "history/SaveWithHistory.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "history/History.h"

namespace telvari::gui {

Status reportKept(QWidget* parent, const Shell& shell, Prompter& prompter, const history::SaveOutcome& out) {
    if (!out.kept) prompter.warning(parent, qs(out.kept.text(shell.texts)));
    return out.saved;
}

Status saveWithHistory(QWidget* parent, const Shell& shell, Prompter& prompter, const std::filesystem::path& file,
                       const std::function<Status()>& save) {
    return reportKept(parent, shell, prompter, history::saveKeeping(file, shell.settings.historyKeep, save));
}

} // namespace telvari::gui
