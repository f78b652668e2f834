#pragma once

#include "pages/variants/BACnetAccess.h"
#include "pages/variants/TableForm.h"

#include <QString>

#include <functional>
#include <memory>

namespace telvari::gui {

class TFImportEDEFile;

// The objects a BACnet client converter reads and writes: the BACnet Read and BACnet Write
// tabs, and the import of a device's EDE file.
class TFBACnetAccess final : public TableForm {
    Q_OBJECT
public:
    // Asks for the EDE file to import, starting in `folder`; empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    TFBACnetAccess(Shell& shell, Prompter& prompter, std::unique_ptr<variants::BACnetAccess> page,
                   const variants::PageWindow& window, QWidget* parent = nullptr);
    ~TFBACnetAccess() override;

    variants::BACnetAccess& values() { return static_cast<variants::BACnetAccess&>(TableForm::values()); }
    TFImportEDEFile& importDialog() { return *importDialog_; }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The folder the file dialog starts in: the last EDE file's, for the run.
    const QString& lastEdeFolder() const { return lastEdeFolder_; }

    void Set_Lang() override;
    void Btn_Import_CSVClick();

protected:
    void addBandButtons(QFrame* band, int left) override;
    void beforeLoad() override;

private:
    // Column 2's header and visibility in the page's mode.
    void showMode();

    std::unique_ptr<TFImportEDEFile> importDialog_;
    FileChooser chooseFile_;
    QString lastEdeFolder_;
    QPushButton* Btn_Import_CSV = nullptr;
};

} // namespace telvari::gui
