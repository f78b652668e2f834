#pragma once

#include "common/PageDialog.h"
#include "common/LanguageForm.h"
#include "pages/variants/TablePage.h"

#include <array>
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

// The window of a table page: its size, texts and the captions of its band buttons.
struct TableFormLayout {
    const char* objectName;
    int clientWidth;
    int clientHeight;
    int descText;            // L_SW_Desc
    const char* pageControl; // object name of the tab control of a page with several grids
    // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row: caption and hint text indices;
    // a negative caption keeps the English one (kAbsent leaves the button out), a negative
    // hint gives none.
    std::array<int, 6> buttonTexts;
    std::array<int, 6> buttonHints;
    static constexpr int kAbsent = -2;
};

// A page of rows saved as XML attributes: the title band, one grid per tab (or one grid
// alone), and the band buttons OK, Cancel, Delete Row, Insert Row, Copy Row and Paste Row.
// The core model reads, checks and writes; the form shows its grids and routes the buttons.
class TableForm : public PageDialog, public LanguageForm {
    Q_OBJECT
public:
    enum Button { Ok, Cancel, DelRow, InsRow, CopyRow, PasteRow, kButtons };

    TableForm(Shell& shell, Prompter& prompter, std::unique_ptr<variants::TablePage> page,
              const TableFormLayout& layout, QWidget* parent = nullptr);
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

    variants::TablePage& model() { return *page_; }
    // Whether a row was copied on grid g since the page was opened.
    bool copied(std::size_t g) const { return copied_.at(g); }
    // The grid of the tab in front.
    std::size_t activeGrid() const;

protected:
    void buildOnFirstShow() override;
    // The view of grid g, once the controls are built.
    GridView& gridView(std::size_t g) { return *views_.at(g); }
    // Called once for the view of each grid g, after its columns are laid out.
    virtual void viewCreated(std::size_t g, GridView& view);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Lets the user resize the window (it opens at the layout's size); the grids follow.
    void makeSizeable();
    // Hooks of pages that need more than the table: buttons of their own in the band from
    // `left` on, and what must be settled before the file is read at each opening.
    virtual void addBandButtons(QFrame* band, int left);
    virtual void beforeLoad();
    Shell& shell() { return shell_; }
    Prompter& prompter() { return prompter_; }
    GridView& view(std::size_t g) { return *views_.at(g); }

private:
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
    const TableFormLayout& layout_;
    std::vector<bool> copied_;
    bool unreadable_ = false;

    QFrame* titleBand_ = nullptr;
    QFrame* buttonBand_ = nullptr; // set once the controls are made
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* tabs_ = nullptr; // null on a page of one grid
    std::vector<GridView*> views_;
    std::array<QPushButton*, kButtons> buttons_{};
};

} // namespace telvari::gui
