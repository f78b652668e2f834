#pragma once

#include "common/AtomicFile.h"

#include <cerrno>
#include <optional>

// Every failure a file system can give a write, by the step it meets.
struct NamedWriteFault {
    const char* name;
    telvari::WriteFault fault;
};

inline const NamedWriteFault kWriteFaults[] = {
    {"folder refuses new files", {telvari::WriteStep::Create, EACCES}},
    {"read-only file system", {telvari::WriteStep::Create, EROFS}},
    {"disk full at once", {telvari::WriteStep::Write, ENOSPC, 0}},
    {"disk full after 7 bytes", {telvari::WriteStep::Write, ENOSPC, 7}},
    {"flush fails", {telvari::WriteStep::Sync, EIO}},
    {"folder refuses the rename", {telvari::WriteStep::Rename, EACCES}},
    {"read-only at the rename", {telvari::WriteStep::Rename, EROFS}},
};

// Every write through the atomic writer meets the fault while the guard lives.
struct FaultGuard {
    explicit FaultGuard(const telvari::WriteFault& f) { telvari::injectWriteFault(f); }
    ~FaultGuard() { telvari::injectWriteFault(std::nullopt); }
};
