#pragma once

class QWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// The main window's MIB button: asks for the file, checks the saved SNMP page and writes the
// MIB module of its objects.
class SnmpMibExport {
public:
    SnmpMibExport(Shell& shell, Prompter& prompter);

    void Export_MIB(QWidget* parent);

private:
    Shell& shell_;
    Prompter& prompter_;
};

} // namespace telvari::gui
