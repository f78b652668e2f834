/*
 * Replaces files in one step and reads them whole, reporting failures as a Status with the file
 * name and the system's error text. A write runs through create, write, sync and rename in that
 * order, and a failure at any of them removes the temporary file and leaves the target as it was.
 * A process-wide injected fault, kept until it is replaced or cleared, is consulted at each step.
 */
#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace telvari {
namespace {

Status cannotWrite(const std::filesystem::path& file, int err) {
    return Status::failure(msg::kCannotWrite, {file.string(), std::strerror(err)});
}

Status cannotRead(const std::filesystem::path& file, int err) {
    return Status::failure(msg::kCannotRead, {file.string(), std::strerror(err)});
}

std::optional<WriteFault>& injectedFault() {
    static std::optional<WriteFault> fault;
    return fault;
}

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    // The suffix takes 21 characters and the terminator, which fits the 24 bytes. Being beside the
    // target keeps the file on the same file system, which rename needs.
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    std::filesystem::path tmp = target;
    tmp += suffix;
    return tmp;
}

} // namespace

void injectWriteFault(std::optional<WriteFault> fault) { injectedFault() = fault; }

Status writeFileAtomic(const std::filesystem::path& target, std::string_view data, unsigned mode) {
    const std::optional<WriteFault>& fault = injectedFault();
    // The error the injected fault gives at `step`, or 0; a crash ends the process there.
    auto injected = [&](WriteStep step) {
        if (!fault || fault->step != step) return 0;
        // _Exit runs no destructors or exit handlers, so a temporary file already created stays
        // behind, as after a kill.
        if (fault->crash) std::_Exit(70);
        return fault->error;
    };

    std::filesystem::path tmp;
    int fd = -1;
    if (const int err = injected(WriteStep::Create)) return cannotWrite(target, err);
    // O_EXCL refuses a name that exists, so another writer's file is never opened; only that case
    // is worth a new random name. Other errors end the call at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = temporaryBeside(target);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) return cannotWrite(target, errno);
    }
    if (fd < 0) return cannotWrite(target, EEXIST);

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return cannotWrite(target, err);
    };

    std::size_t limit = data.size();
    const bool writeFails = fault && fault->step == WriteStep::Write;
    // The fault shortens the write: with 100 bytes of data and afterBytes 30, 30 reach the file
    // before the error. An afterBytes of 200 lets all 100 through first.
    if (writeFails && fault->afterBytes < limit) limit = fault->afterBytes;
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        // write may take fewer bytes than asked, so the loop goes on from the count reached.
        done += static_cast<std::size_t>(n);
    }
    if (writeFails) {
        if (const int err = injected(WriteStep::Write)) return abandon(err);
    }
    if (const int err = injected(WriteStep::Sync)) return abandon(err);
    // Syncing before the rename keeps the target's name from pointing at data that has not reached
    // the disk.
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        // unlink can change errno, so it is saved first. abandon is not used here because it would
        // close the descriptor a second time.
        const int err = errno;
        ::unlink(tmp.c_str());
        return cannotWrite(target, err);
    }
    int renameError = injected(WriteStep::Rename);
    if (!renameError && ::rename(tmp.c_str(), target.c_str()) != 0) renameError = errno;
    if (renameError) {
        ::unlink(tmp.c_str());
        return cannotWrite(target, renameError);
    }
    return {};
}

Status readWholeFile(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    // On Linux a directory can be opened as a stream and fails only when read, so it is turned
    // away beforehand with a clear error.
    if (std::filesystem::is_directory(file, ec)) return cannotRead(file, EISDIR);
    std::ifstream in(file, std::ios::binary);
    if (!in) return cannotRead(file, errno ? errno : ENOENT);
    // Read in large blocks; a file may grow or shrink while it is read, so its size is only a hint.
    std::string content;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) content.append(block, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return cannotRead(file, errno ? errno : EIO);
    // Assigned only after a complete read, so a failure leaves the caller's string unchanged.
    out = std::move(content);
    return {};
}

} // namespace telvari
