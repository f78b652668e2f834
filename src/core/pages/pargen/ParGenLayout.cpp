/*
 * Computes where the groups and buttons of the communication page stand, without touching any
 * control. Groups are stacked from the top, each placed from the bottom of the one before, so the
 * order of the calls is the order on the page.
 */
#include "pages/pargen/ParGenLayout.h"

#include "pages/pargen/ParGen.h"

namespace telvari::pargen {
namespace {

constexpr int kLeft = 8;
constexpr int kWidth = 296;
constexpr int kFirstTop = 70;
constexpr int kGap = 6;
constexpr int kBelowLastControl = 15;
constexpr int kButtonGap = 13;
constexpr int kClientBelowLastGroup = 54;

// Bottoms (top + height inside the group) of the lowest control each group shows.
constexpr int kTypeListBottom = 21 + 22;
constexpr int kDeviceIdentifierBottom = 276 + 21;
constexpr int kNetworkBottom = 281 + 21;
constexpr int kGatewayBottom = 154 + 21;
constexpr int kDali2BoxBottom = 58 + 17;

// A group below `above` (or at the first top), full height when expanded.
Rect place(int top, bool expanded, int lowestBottom) {
    // An expanded type group is 43 + 15 = 58 high; from top 70 it ends at 128, and the next group
    // starts at 134.
    return {kLeft, top, kWidth, expanded ? lowestBottom + kBelowLastControl : kCollapsedHeight};
}

} // namespace

Layout RePosition_Objects_508(int typeSelection, const Expanded& expanded) {
    Layout l;
    l.type = place(kFirstTop, expanded.type, kTypeListBottom);
    if (typeSelection == kTypeIp) {
        l.ipRowsShown = true;
        l.bacnetCaptionText = 481;
        l.bacnet = place(l.type.bottom() + kGap, expanded.bacnet, kDeviceIdentifierBottom);
    } else {
        l.serialShown = true;
        l.serial = place(l.type.bottom() + kGap, expanded.serial, kNetworkBottom);
        l.bacnetCaptionText = 590;
        // Without the IP rows the gateway row is the lowest one shown, so the group is shorter
        // than in IP mode.
        l.bacnet = place(l.serial.bottom() + kGap, expanded.bacnet, kGatewayBottom);
    }
    l.dali = place(l.bacnet.bottom() + kGap, expanded.dali, kDali2BoxBottom);
    l.buttonTop = l.dali.bottom() + kButtonGap;
    l.clientWidth = kClientWidth;
    l.clientHeight = l.dali.bottom() + kClientBelowLastGroup;
    return l;
}

} // namespace telvari::pargen
