#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace telvari {
class TextTable;
}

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
    // Tells that something asked for is done, as where a file went.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // A save-file dialog opened in `folder`, proposing `name` (may be empty), with a name
    // filter such as "Data (*.dat)"; the chosen path, or empty when the user cancelled. It
    // does not ask before a file is replaced: the caller asks with its own text.
    virtual QString saveFileName(QWidget* parent, const QString& folder, const QString& name, const QString& filter);
    // An open-file dialog in `folder`; the chosen path, or empty when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& folder, const QString& filter);
    // Shows a modal dialog of the configurator's own that asks the user to choose; true when
    // it was accepted.
    virtual bool choose(QDialog& dialog);
};

// The real one: modal message boxes with the error, warning or question icon. Their
// titles come from the text table once it is known; the texts are shown as plain text,
// whatever a file or a language file put into them.
class MessageBoxPrompter final : public Prompter {
public:
    void setTexts(const TextTable* texts) { texts_ = texts; }

    void error(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    // Titled as the window it stands over.
    void information(QWidget* parent, const QString& text) override;

private:
    QString title(int index, const char* english) const;
    const TextTable* texts_ = nullptr;
};

} // namespace telvari::gui
