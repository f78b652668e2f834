/*
 * Picks the form class for a step's table page by the page's dynamic type. The page is made once
 * and offered to the specialised forms in turn; the first that matches takes it over, and the
 * plain form gets it when none does.
 */
#include "pages/variants/PageForms.h"

#include "pages/variants/TFBACnetAccess.h"
#include "pages/variants/TFSNMP_Trap_Access.h"

namespace telvari::gui {

using namespace variants;

namespace {

// A `Form` over `page` when the page is a `Model`; the page stays where it is otherwise.
template <typename Form, typename Model>
std::unique_ptr<TableForm> formFor(Shell& shell, Prompter& prompter, std::unique_ptr<TablePage>& page,
                                   const PageWindow& window, QWidget* parent) {
    auto* model = dynamic_cast<Model*>(page.get());
    if (!model) return nullptr;
    // Ownership passes to the pointer of the derived type made in the next line; without the
    // release, both pointers would delete the page.
    page.release();
    return std::make_unique<Form>(shell, prompter, std::unique_ptr<Model>(model), window, parent);
}

} // namespace

std::unique_ptr<TableForm> makePageForm(Shell& shell, Prompter& prompter, const VariantStep& step, QWidget* parent) {
    std::unique_ptr<TablePage> page = step.page();
    if (auto form = formFor<TFBACnetAccess, BACnetAccess>(shell, prompter, page, step.window, parent)) return form;
    if (auto form = formFor<TFSNMP_Trap_Access, SnmpTrap>(shell, prompter, page, step.window, parent)) return form;
    return std::make_unique<TableForm>(shell, prompter, std::move(page), step.window, parent);
}

} // namespace telvari::gui
