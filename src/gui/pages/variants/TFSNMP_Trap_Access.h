#pragma once

#include "pages/variants/SnmpTrap.h"
#include "pages/variants/TableForm.h"

#include <memory>

namespace telvari::gui {

// The SNMP objects of an SNMP converter: the SNMP Read and SNMP Write tabs. Column 0 numbers
// the objects in use, and follows every click on an Enable box. The window can be resized;
// its grids grow with it.
class TFSNMP_Trap_Access final : public TableForm {
    Q_OBJECT
public:
    TFSNMP_Trap_Access(Shell& shell, Prompter& prompter, std::unique_ptr<variants::SnmpTrap> page,
                       const variants::PageWindow& window, QWidget* parent = nullptr);

    variants::SnmpTrap& values() { return static_cast<variants::SnmpTrap&>(TableForm::values()); }

protected:
    void buildOnFirstShow() override;
};

} // namespace telvari::gui
