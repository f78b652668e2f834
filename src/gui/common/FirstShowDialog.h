#pragma once

#include "common/ScreenFit.h"
#include "common/WindowAccess.h"

#include <QDialog>

namespace telvari::gui {

// A dialog that makes its controls when it is first shown, so that start-up does not pay
// for windows the user may never open; the dialog object itself exists from start-up.
class FirstShowDialog : public QDialog {
public:
    using QDialog::QDialog;

    void setVisible(bool visible) override {
        if (visible && !built_) {
            built_ = true;
            buildOnFirstShow();
        }
        if (visible) fitToScreen(this);
        QDialog::setVisible(visible);
        // After the show sequence, which may have set the texts again.
        if (visible) setUpWindowAccess(this);
    }

protected:
    // True once the controls exist; a Set_Lang before that has nothing to set, and the texts
    // are set when the controls are made.
    bool built() const { return built_; }
    // Makes the controls and sets their texts.
    virtual void buildOnFirstShow() = 0;

private:
    bool built_ = false;
};

} // namespace telvari::gui
