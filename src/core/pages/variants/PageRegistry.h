#pragma once

#include "pages/variants/TablePage.h"

#include <memory>
#include <span>

namespace telvari::variants {

// The band buttons of a table page's window: OK, Cancel, Delete Row, Insert Row, Copy Row and
// Paste Row, in this order, of which the band holds the first `shown`. The first `captioned`
// take their captions from the text table, from `firstCaption` on in the same order; the
// others keep their English ones. Their hints follow from `firstHint` on; none when negative.
struct BandButtons {
    static constexpr int kCount = 6;
    int firstCaption = -1;
    int firstHint = -1;
    int captioned = kCount;
    int shown = kCount;
};

// The window of a table page.
struct PageWindow {
    const char* objectName = nullptr;
    int width = 0; // client area
    // The client width on a screen whose available width cannot hold the window `width`
    // wide, frame included; none when 0.
    int narrowWidth = 0;
    int height = 337;
    int descText = -1;                 // L_SW_Desc
    const char* pageControl = nullptr; // the tab control of a page with several grids
    BandButtons buttons = {};
    // The user may resize the window, which opens at its size; the grids follow. A fixed
    // window takes its narrow width where the screen needs it.
    bool sizeable = false;

    // The client width on a screen `availableWidth` wide for windows, under a frame that
    // adds `frameWidth`.
    int clientWidth(int frameWidth, int availableWidth) const {
        return narrowWidth == 0 || width + frameWidth <= availableWidth ? width : narrowWidth;
    }
};

// A step button of the other variants in the main window; with a caption text it also has a
// hint text, else it keeps its built-in caption.
struct StepButton {
    const char* name = nullptr;
    const char* builtInCaption = "";
    int captionText = -1;
    int hintText = -1;
};

// One step of the other variants: its button in the main window, and the table page it
// opens with the page's window; a step without a page runs an export of the main window's.
struct VariantStep {
    StepButton button;
    std::unique_ptr<TablePage> (*page)() = nullptr;
    PageWindow window = {};
};

// Every step of the other variants, in the order of their buttons. The main window makes
// its buttons from it, the form factory the pages' windows, and the project check walks its
// pages: a table page is declared here once, beside its model.
std::span<const VariantStep> variantSteps();

} // namespace telvari::variants
