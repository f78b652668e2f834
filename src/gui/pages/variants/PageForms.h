#pragma once

#include "pages/variants/PageRegistry.h"
#include "pages/variants/TableForm.h"

#include <memory>

class QWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// The window of the table page a step of the other variants opens (the step must have one):
// the page's own form class where its window does more than show its grids, a plain
// TableForm otherwise.
std::unique_ptr<TableForm> makePageForm(Shell& shell, Prompter& prompter, const variants::VariantStep& step,
                                        QWidget* parent);

} // namespace telvari::gui
