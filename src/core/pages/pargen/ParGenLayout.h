#pragma once

namespace telvari::pargen {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

// Which groups are expanded (true) or collapsed to their caption line.
struct Expanded {
    bool type = true;
    bool serial = true;
    bool bacnet = true;
    bool dali = true;
};

inline constexpr int kCollapsedHeight = 26;
inline constexpr int kClientWidth = 312;

// Where the page's groups and buttons stand for a type selection (-1 for none) and the
// groups' expanded state.
struct Layout {
    Rect type, serial, bacnet, dali; // serial is meaningless while hidden
    bool serialShown = false;
    bool ipRowsShown = false;  // port, device name and device identifier rows of GB_BACnet
    int bacnetCaptionText = 0; // text-table index of GB_BACnet's caption
    int buttonTop = 0;
    int clientWidth = 0, clientHeight = 0;
    bool operator==(const Layout&) const = default;
};

Layout RePosition_Objects_508(int typeSelection, const Expanded& expanded);

} // namespace telvari::pargen
