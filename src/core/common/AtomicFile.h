#pragma once

#include "common/Status.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace telvari {

// Every file the configurator writes goes through here: the data goes to a temporary
// file beside the target, is flushed to disk and then renamed over the target, so the
// target holds either its old content or the whole new one, never a part. The temporary
// file is named "<target>.<16 hex digits>.tmp"; no reader looks at such names. `mode` gives
// the permissions of a new file (less the user's umask); a file holding a secret passes 0600.
Status writeFileAtomic(const std::filesystem::path& target, std::string_view data, unsigned mode = 0666);

// Reads a whole file; fails with the reason when it cannot be opened or read.
Status readWholeFile(const std::filesystem::path& file, std::string& out);

// The steps of a write, for fault injection.
enum class WriteStep { Create, Write, Sync, Rename };

// A failure the file system would give, injected for tests: a full disk after some bytes, a
// folder that refuses new files or renames, a read-only file system. `crash` ends the
// process at that step instead, as a power cut or a kill would.
struct WriteFault {
    WriteStep step = WriteStep::Create;
    int error = 0;              // errno of the failure
    std::size_t afterBytes = 0; // WriteStep::Write: bytes that reach the file first
    bool crash = false;
};

// While set, every write through writeFileAtomic meets the fault. For tests only.
void injectWriteFault(std::optional<WriteFault> fault);

} // namespace telvari
