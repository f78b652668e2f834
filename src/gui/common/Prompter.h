#pragma once

#include <QString>

class QWidget;

namespace telvari::gui {

// Every message box of the configurator goes through here, so that tests can answer
// them without a modal box ever blocking.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void error(QWidget* parent, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
};

// The real one: modal message boxes with the error, warning or question icon.
class MessageBoxPrompter final : public Prompter {
public:
    void error(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
};

} // namespace telvari::gui
