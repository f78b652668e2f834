#pragma once

#include "common/LanguageForm.h"
#include "history/History.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// The saves and loads of the open project, newest first. Choosing one shows what it holds
// against the files in force; Restore puts a save's earlier version back, keeping the one it
// replaces in the history as every save does.
class TFHistory final : public QDialog, public LanguageForm {
    Q_OBJECT
public:
    TFHistory(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    // Reads the open project's history again; the list starts on its newest entry.
    void refresh();
    void Set_Lang() override;
    void Btn_RestoreClick();

    const std::vector<history::Entry>& entries() const { return entries_; }
    QTableWidget& list() { return *list_; }
    QTableWidget& differences() { return *diff_; }

private:
    // The chosen entry against the files in force, in the grid below the list.
    void showChosen();
    const history::Entry* chosen() const;
    QString resultText(const history::Entry& e) const;
    void setTitle();

    Shell& shell_;
    Prompter& prompter_;
    std::vector<history::Entry> entries_;
    QTableWidget* list_;
    QLabel* summary_;
    QTableWidget* diff_;
    QPushButton* restore_;
    QPushButton* close_;
};

} // namespace telvari::gui
