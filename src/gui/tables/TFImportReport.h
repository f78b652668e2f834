#pragma once

#include "tables/TableCodec.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

namespace telvari {
class TextTable;
}

namespace telvari::gui {

// Lists the lines of a table file that an import cannot take, each with its line number and
// reason, before anything changes. Import the Rest accepts, Import Nothing rejects.
class TFImportReport final : public QDialog {
    Q_OBJECT
public:
    TFImportReport(const TextTable& texts, const tables::TableImport& import, const std::string& fileName,
                   QWidget* parent = nullptr);

    QLabel* L_Intro = nullptr;
    QTableWidget* SG_Rejected = nullptr;
    QPushButton* Btn_ImportRest = nullptr;
    QPushButton* Btn_ImportNothing = nullptr;
};

} // namespace telvari::gui
