#pragma once

#include "common/Status.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::history {

// A project keeps the versions its files had before they were replaced, and a record of each
// load, in a hidden folder of its own that no reader of the project looks into:
//   .history/<file>.<stamp>[-n]        a project file as it was before a save replaced it
//   .history/loads/<stamp>-<address>.xml  what an update sent where, and how it ended
//   .history/loads/<stamp>-<address>.bin  the configuration image that update sent
// <stamp> is the UTC time as YYYYMMDDTHHMMSS.mmmZ; "-2", "-3", ... follow a stamp already taken.
inline constexpr const char* kFolderName = ".history";
inline constexpr const char* kLoadsFolderName = "loads";
inline constexpr int kDefaultKeep = 50;
inline constexpr int kMaxKeep = 1000;

using Clock = std::chrono::system_clock;

// Texts of the history's messages.
namespace text {
inline constexpr int kNotKept = 10500;     // file, reason: the earlier version was not kept
inline constexpr int kNotAFolder = 10501;  // the history's place is taken by something else
inline constexpr int kNoSuchCopy = 10502;  // name: a copy that is not a project file's
inline constexpr int kLoadNotKept = 10503; // reason: the load's record was not written
} // namespace text

// "YYYYMMDDTHHMMSS.mmmZ" of a moment, in UTC.
std::string stampOf(Clock::time_point when);
// "YYYY-MM-DD HH:MM:SS UTC" of a stamp, for people; the stamp itself when it is not one.
std::string readableStamp(std::string_view stamp);

// A name in the history folder taken apart: the project file it copies, its stamp and its
// number among the copies of the same stamp (1 for the first). Nothing for a name that is not
// a copy's: a stray file of any other name is no copy and never pruned.
struct CopyName {
    std::string file;
    std::string stamp;
    int clash = 1;
};
std::optional<CopyName> parseCopyName(std::string_view name);

// Keeps the file in force, a file right inside a project folder, before it is replaced: its
// bytes go through the atomic writer into the history, and the copies of that file beyond the
// newest `keep` are removed. Nothing to do when `keep` is 0 or the file does not exist yet.
// The failure says why no copy was kept; the caller shows it and saves all the same.
Status keepCopy(const std::filesystem::path& file, int keep, Clock::time_point now = Clock::now());

// What a save with its history came to: `saved` is what the save itself returned, exactly as
// without a history; `kept` why the earlier version could not be kept, if it could not.
struct SaveOutcome {
    Status saved;
    Status kept;
};
// Keeps the file's version in force, then runs `save`, whatever the keeping came to.
SaveOutcome saveKeeping(const std::filesystem::path& file, int keep, const std::function<Status()>& save);

// One save or load of a project's history.
struct Entry {
    enum class Kind { Save, Load };
    Kind kind = Kind::Save;
    std::string stamp;
    int clash = 1;
    std::string file;    // a save's project file
    std::string address; // a load's converter address, as the record gives it
    std::filesystem::path path; // the copy, or the load's record
    std::filesystem::path image; // a load's image beside its record; empty when none was sent
    std::optional<int> exitCode; // a load's updater exit code; nothing when it did not run
    bool readable = true;        // a load's record could be read
};
// The saves and loads of a project, newest first.
std::vector<Entry> listHistory(const std::filesystem::path& projectFolder);

// Puts the copy back as its project file. A save like any other: the version it replaces is
// kept first.
SaveOutcome restore(const std::filesystem::path& projectFolder, const Entry& copy, int keep);

// What one update did, kept in the project's history.
struct Load {
    Clock::time_point when;
    std::string address;
    int option = 0;
    bool readBack = false;
    std::optional<int> exitCode; // nothing when the updater could not be started
};

// The address as a part of a file name: what is not a letter, digit, '.', '-' or '_' becomes
// '_', and a name of dots alone is refused for "_". An IPv4 address stays as typed.
std::string safeAddressName(std::string_view address);

// Writes the record of an update into the project's history, with the configuration image
// beside it when the option sent one (read from the project's bin/bank.bin). Returns the
// record's path in `record` when written.
Status keepLoad(const std::filesystem::path& projectFolder, const Load& load, std::filesystem::path* record = nullptr);

} // namespace telvari::history
