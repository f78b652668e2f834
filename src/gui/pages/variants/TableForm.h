#pragma once

#include "analysis/ProblemPage.h"
#include "common/PageDialog.h"
#include "common/LanguageForm.h"
#include "pages/variants/PageRegistry.h"
#include "pages/variants/TablePage.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class GridView;
class Prompter;
class TableMenu;

// A page of rows saved as XML attributes: the title band, one grid per tab (or one grid
// alone), and the band buttons OK, Cancel, Delete Row, Insert Row, Copy Row and Paste Row.
// The core model reads, checks and writes; the form shows its grids, as their definitions
// say, and routes the buttons. The window is the page's declaration in the registry.
class TableForm : public PageDialog, public LanguageForm, public ProblemPage {
    Q_OBJECT
public:
    enum Button { Ok, Cancel, DelRow, InsRow, CopyRow, PasteRow, kButtons };
    static_assert(kButtons == variants::BandButtons::kCount);

    TableForm(Shell& shell, Prompter& prompter, std::unique_ptr<variants::TablePage> page,
              const variants::PageWindow& window, QWidget* parent = nullptr);
    ~TableForm() override;

    void Set_Lang() override;
    void FormShow();
    // Shows the first problem; true when everything passed.
    bool Controllo_dati();
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    variants::TablePage& values() { return *page_; }
    // Whether a row was copied on grid g since the page was opened.
    bool copied(std::size_t g) const { return copied_.at(g); }
    // The grid of the tab in front.
    std::size_t activeGrid() const;
    // Export Table and Import Table of grid g, once the controls are built.
    TableMenu& tableMenu(std::size_t g) { return *tableMenus_.at(g); }

    bool keepsFile(std::string_view fileName) const override;
    // The problem's grid (by its section) in front, its cell selected.
    void showProblem(const analysis::Problem& problem) override;

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Hooks of pages that need more than the table: buttons of their own in the band from
    // `left` on, and what must be shown before the file is read at each opening, once the
    // page has read the project's other files.
    virtual void addBandButtons(QFrame* band, int left);
    virtual void beforeLoad();
    Shell& shell() { return shell_; }
    Prompter& prompter() { return prompter_; }
    // The view of grid g, once the controls are built.
    GridView& view(std::size_t g) { return *views_.at(g); }

private:
    // Lets the user resize the window (it opens at its declared size); the grids follow.
    void makeSizeable();
    void createControls();
    // Bands and grids over the window's whole width, the grids taking the height between
    // the bands.
    void placeControls();
    // Widths, colours and alignments of grid g's columns.
    void applyColumnLooks(std::size_t g);
    // Asks before OK drops typed rows or replaces a file it could not read in full.
    bool confirmSave();

    Shell& shell_;
    Prompter& prompter_;
    std::unique_ptr<variants::TablePage> page_;
    const variants::PageWindow& window_;
    std::vector<bool> copied_;
    bool unreadable_ = false;

    QFrame* titleBand_ = nullptr;
    QFrame* buttonBand_ = nullptr; // set once the controls are made
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* tabs_ = nullptr; // null on a page of one grid
    std::vector<GridView*> views_;
    std::vector<std::shared_ptr<TableMenu>> tableMenus_;
    std::array<QPushButton*, kButtons> buttons_{};
};

} // namespace telvari::gui
