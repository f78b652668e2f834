#pragma once

#include "pages/variants/TablePage.h"

namespace telvari::variants {

// The KNX telegrams a converter with a KNX side writes on the bus: addresses, service,
// priority, conversion, when each is sent and where its data lie in the data array.
class KnxAccess final : public TablePage {
public:
    enum Column {
        Number, Enable, SourceAdd, DestGroup, Apci, Priority, Format, Extended, ReTest, OnCmd,
        OnChange, OnTimer, PollTime, Position, BitMode, Length, Mnemonic, kColumns
    };
    static constexpr int kRows = 1024;
    // The size of the data array the telegrams take their data from.
    static constexpr int Max_Num_Byte = 1500;

    KnxAccess();

    void check(CheckRun& run) const override;
    // One past the last byte row r's data take in the array: its Position and the bytes its
    // Length (in bits with a Bit Mode) covers.
    static int endOf(const Grid& g, int r);

protected:
    void loadedRow(std::size_t g, int row, const pugi::xml_node& element) override;
};

} // namespace telvari::variants
