#pragma once

#include "common/Status.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace telvari {

struct AtomicWriteOptions {
    // Fault injection for tests: the write fails as a full disk would, after this many bytes.
    std::optional<std::size_t> failAfterBytes;
};

// Every file the configurator writes goes through here: the data goes to a temporary
// file beside the target, is flushed to disk and then renamed over the target, so the
// target holds either its old content or the whole new one, never a part.
Status writeFileAtomic(const std::filesystem::path& target, std::string_view data,
                       const AtomicWriteOptions& options = {});

// Reads a whole file; fails with the reason when it cannot be opened or read.
Status readWholeFile(const std::filesystem::path& file, std::string& out);

} // namespace telvari
