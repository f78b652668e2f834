#pragma once

#include "pages/variants/TablePage.h"

namespace telvari::variants {

// The CAN frames a converter with a plain CAN side exchanges: for each frame it receives,
// where its data bytes go in the data array; for each frame it sends, which bytes of the
// array it carries and when. One model serves both pages; they differ in their columns,
// texts and array size.
class CanFrames : public TablePage {
public:
    enum Direction { Receive, Transmit };
    // The columns both pages share.
    enum Column { Number, Enable, CobId, Type, Dimension };
    // The receive page's further columns.
    enum ReceiveColumn { RxTimeOut = 5, RxByte1, RxMnemonic = RxByte1 + 8, kReceiveColumns };
    // The transmit page's further columns.
    enum TransmitColumn { TxOnChange = 5, TxOnCmd, TxOnTimer, TxTime, TxByte1, TxMnemonic = TxByte1 + 8, kTransmitColumns };
    static constexpr int kRows = 512;
    static constexpr const char* kStandard = "2.0A (11 bits)";
    static constexpr const char* kExtended = "2.0B (29 bits)";

    explicit CanFrames(Direction direction);

    Direction direction() const { return direction_; }
    // The size of the data array the page's byte positions point into.
    int MAX_Byte() const;
    // The column of data byte 1; bytes 2 to 8 follow it.
    int firstByteColumn() const { return direction_ == Receive ? int{RxByte1} : int{TxByte1}; }

    void check(CheckRun& run) const override;

protected:
    void loadedRow(std::size_t g, int row, const pugi::xml_node& element) override;

private:
    Direction direction_;
};

// The pages by themselves, for whoever needs one of them by type.
class ReceiveCanFrames final : public CanFrames {
public:
    ReceiveCanFrames() : CanFrames(Receive) {}
};
class TransmitCanFrames final : public CanFrames {
public:
    TransmitCanFrames() : CanFrames(Transmit) {}
};

} // namespace telvari::variants
