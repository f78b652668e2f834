#pragma once

#include <QString>

#include <optional>

namespace telvari::gui {

inline constexpr int kStartProgramLimitMs = 150000;

// Starts a program (no shell involved; `Parameter` is split into arguments the way a
// command line is) and waits until it ends or `limitMs` have passed, polling every 10 ms.
// Past the limit the program is left running. Returns at once when it cannot be started.
// While waiting, windows repaint but user input is dropped. `tipo` 0 asks for the program's
// window to be shown; on this platform a program's windows cannot be hidden from outside,
// so every value starts it the same way.
// Gives the program's exit code; nothing when it could not be started, was still running at
// the limit, or ended on a signal.
std::optional<int> Start_Program(const QString& NomeSW, const QString& Parameter, int tipo,
                                 int limitMs = kStartProgramLimitMs);

} // namespace telvari::gui
