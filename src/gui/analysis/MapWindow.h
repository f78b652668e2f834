#pragma once

#include "analysis/DataMap.h"
#include "analysis/Problem.h"
#include "common/LanguageForm.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;

namespace telvari {
class Shell;
class TextTable;
} // namespace telvari

namespace telvari::gui {

// One data area drawn as a grid of cells, a cell per position, lines of kPerLine: a cell
// takes the colour of its rule, a shared cell is red with a cross, a free cell stays white.
// Pointing at a cell names its rules; clicking one asks `clicked` to open its first rule.
class MapView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPerLine = 40;
    static constexpr int kCell = 16;

    MapView(const TextTable& texts, QWidget* parent = nullptr);

    // Draws `map` (kept by the caller while it is shown); null draws nothing.
    void setMap(const analysis::DataMap* map);
    const analysis::DataMap* map() const { return map_; }

    // The cell of a position, and the position under a point (-1: none).
    QRect cellRect(int position) const;
    int positionAt(QPoint point) const;
    // The uses (indices into the map's used list) on a position, by row.
    const std::vector<int>& usesAt(int position) const;
    // What pointing at a position shows.
    QString tipAt(int position) const;

    std::function<void(const analysis::MapUse&)> clicked;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TextTable& texts_;
    const analysis::DataMap* map_ = nullptr;
    std::vector<std::vector<int>> usesOn_;
    bool pastEnd_ = false; // a use reaches beyond the last position
};

// The data-array maps of the open project: a chooser where there is more than one map (the
// DALI array and each mapped grid of the other variants' pages), the chosen map and a line
// that counts what it shows. It stays open beside the main window; a click on a used cell
// asks `openAt` to open that rule's page on its row.
class MapWindow final : public QWidget, public LanguageForm {
    Q_OBJECT
public:
    using Opener = std::function<void(const analysis::Problem&)>;

    MapWindow(Shell& shell, Opener openAt, QWidget* parent = nullptr);

    // Reads the open project's maps again; the chosen map stays chosen while it exists.
    void refresh();
    void Set_Lang() override;

    const std::vector<analysis::DataMap>& maps() const { return maps_; }
    MapView& view() { return *view_; }
    QComboBox& chooser() { return *chooser_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMap(int index);
    void fillChooser();
    void setTexts();

    Shell& shell_;
    Opener openAt_;
    std::vector<analysis::DataMap> maps_;
    Status rulesRead_;
    QComboBox* chooser_;
    QScrollArea* scroll_;
    MapView* view_;
    QLabel* summary_;
    QLabel* hint_;
};

} // namespace telvari::gui
