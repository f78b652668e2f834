#pragma once

#include "pages/variants/TablePage.h"

#include <filesystem>

namespace telvari::variants {

// The value every DMX channel of a converter with a DMX side starts with, and a description.
// The project's ParGen.xml sets how many channels there are.
class DmxDefaultValues final : public TablePage {
public:
    enum Column { Channel, DefaultValue, Mnemonic, kColumns };
    // The most channels a DMX universe has, and the count when the project names none.
    static constexpr int kMaxChannels = 512;

    DmxDefaultValues();

    // DMX_Num_Channels of the ParGen.xml `parGenFile`: 512 when the file or the key is
    // missing, or the key is no whole number from 1 to 512.
    static int channelCount(const std::filesystem::path& parGenFile);
    int channels() const { return grid(0).rowCount() - 1; }

    void check(CheckRun& run) const override;

protected:
    // The count of the ParGen.xml beside the page's file.
    std::optional<int> rowsChosenAtLoad(std::size_t g, const std::filesystem::path& file) const override;
};

} // namespace telvari::variants
