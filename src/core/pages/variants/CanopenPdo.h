#pragma once

#include "pages/variants/TablePage.h"

namespace telvari::variants {

// The process data objects of a CANopen slave converter: receive PDOs, whose data bytes it
// stores in its data array, and transmit PDOs, whose data bytes it takes from there.
class CanopenPdo final : public TablePage {
public:
    enum Grids : std::size_t { Receive, Transmit };
    enum ReceiveColumn { RxNumber, RxCobId, RxDimension, RxAddB1, RxTimeOut = RxAddB1 + 8, RxMnemonic, kReceiveColumns };
    enum TransmitColumn {
        TxNumber, TxCobId, TxDimension, TxAddB1, TxSendTime = TxAddB1 + 8, TxOnChange, TxMnemonic, kTransmitColumns
    };
    // Both lists end where the EDS export's name tables and PDO index ranges end.
    static constexpr int kRows = 30;
    // The sizes of the array areas that receive PDOs fill and transmit PDOs take from.
    static constexpr int NByte_IN = 1440;
    static constexpr int NByte_OUT = 1440;

    CanopenPdo();

    void check(CheckRun& run) const override;
};

} // namespace telvari::variants
