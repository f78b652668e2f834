/*
 * Keeps a project's past in a subfolder of the project: stamped copies of files about to be
 * overwritten, and one XML record for each load, with the image beside it. No index is kept; the
 * stamp in each file name gives identity and order, so the code that builds names and the code
 * that parses them must change together. A save goes through saveKeeping, which copies the old
 * content, prunes older copies and then runs the caller's save. restore takes the same path, so
 * the content it replaces is kept too. listHistory rebuilds the list from the folders on each
 * call, and keepLoad writes records without pruning any.
 */
#include "history/History.h"

#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Xml.h"
#include "project/ProjectFiles.h"
#include "update/BootProtocol.h"
#include "update/UpdaterJob.h"
#include "update/UpdaterParameters.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>

namespace fs = std::filesystem;

namespace telvari::history {
namespace {

constexpr std::size_t kStampLength = 20; // YYYYMMDDTHHMMSS.mmmZ
// Must stay within the four digits clashNumber accepts, or copies would get names that
// parseCopyName refuses.
constexpr int kMaxClash = 1000;

// True for an empty text as well, so callers check the length first.
bool digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks the shape only: a month 13 passes. The length is tested first, which keeps the fixed
// positions within the text.
bool isStamp(std::string_view s) {
    return s.size() == kStampLength && digits(s.substr(0, 8)) && s[8] == 'T' && digits(s.substr(9, 6)) &&
           s[15] == '.' && digits(s.substr(16, 3)) && s[19] == 'Z';
}

// The clash number after a stamp: "" is the first, "-2" and on the next ones.
std::optional<int> clashNumber(std::string_view rest) {
    if (rest.empty()) return 1;
    // A dash and one to four digits without a leading zero. With "-1" refused below, each number
    // has just one spelling, so withClash gives back the exact name that was parsed; prune relies
    // on this to find the file.
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-' || rest[1] == '0' || !digits(rest.substr(1)))
        return std::nullopt;
    const int n = strToIntDef(rest.substr(1), 0);
    return n >= 2 ? std::optional<int>(n) : std::nullopt;
}

std::string withClash(std::string base, int clash) {
    return clash == 1 ? base : base + "-" + std::to_string(clash);
}

// Links are not followed, so a dangling link takes its name. So does a name whose status cannot be
// read: only a definite "not found" counts as free.
bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Makes the folder when missing. Something else of its name, or a folder that cannot be made,
// is the reason; an existing folder is taken as it is (the write tells whether it is writable).
Status ensureFolder(const fs::path& folder) {
    std::error_code ec;
    // The status is that of the name itself, so a link to a folder is refused as not being a
    // folder.
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (st.type() == fs::file_type::directory) return {};
    if (st.type() != fs::file_type::not_found) return Status::failure(text::kNotAFolder, {folder.string()});
    // When the folder appeared since the check, create_directory returns false without an error,
    // and that counts as success.
    if (!fs::create_directory(folder, ec) && ec) return Status::failure(folder.string() + ": " + ec.message());
    return {};
}

// Stamps have a fixed width with the largest unit first, so comparing them as text compares times.
// Clash numbers are compared as numbers, which puts 10 after 9.
bool olderFirst(const CopyName& a, const CopyName& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.clash < b.clash;
}

// Removes the oldest copies of `file` beyond the newest `keep`, in one pass over the folder.
Status prune(const fs::path& folder, const std::string& file, int keep) {
    std::vector<CopyName> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::optional<CopyName> c = parseCopyName(it->path().filename().string());
        if (c && c->file == file) copies.push_back(std::move(*c));
    }
    // A listing that broke off removes nothing, since the newest copies might be among those not
    // seen.
    if (ec) return Status::failure(folder.string() + ": " + ec.message());
    if (copies.size() <= static_cast<std::size_t>(keep)) return {};
    // The size check above keeps this iterator in range. With 12 copies and keep 10, cut is at
    // index 2, and nth_element moves the two oldest ahead of it without sorting the rest.
    const auto cut = copies.end() - keep;
    std::nth_element(copies.begin(), cut, copies.end(), olderFirst);
    for (auto c = copies.begin(); c != cut; ++c) {
        const fs::path p = folder / withClash(c->file + "." + c->stamp, c->clash);
        // A copy that is already gone returns false without an error and is passed over.
        if (!fs::remove(p, ec) && ec) return Status::failure(p.string() + ": " + ec.message());
    }
    return {};
}

// The first free name of `base`, `base-2`, ... with `suffix` after it.
std::optional<fs::path> freeName(const fs::path& folder, const std::string& base, const std::string& suffix) {
    for (int clash = 1; clash <= kMaxClash; ++clash) {
        const fs::path p = folder / (withClash(base, clash) + suffix);
        if (!taken(p)) return p;
    }
    return std::nullopt;
}

bool isProjectFileName(std::string_view name) {
    return std::find(kProjectFileNames.begin(), kProjectFileNames.end(), name) != kProjectFileNames.end();
}

void readLoad(Entry& e) {
    pugi::xml_document doc;
    if (!xml::load(doc, e.path)) {
        e.readable = false;
        return;
    }
    const pugi::xml_node root = xml::rootNamed(doc, "Load");
    // With another root name the handle is empty: the entry is marked unreadable, and the lookups
    // below yield their defaults.
    e.readable = static_cast<bool>(root);
    e.address = xml::childText(root, "Address", "");
    const std::string exit = xml::childText(root, "Exit_Code", "");
    // keepLoad writes an empty Exit_Code when there was no exit code; the field is then left unset
    // rather than given a number.
    if (!exit.empty()) e.exitCode = strToIntDef(exit, -1);
}

} // namespace

std::string stampOf(Clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Division truncates towards zero, so times before 1970 need one second less: -1 ms gives
    // second -1 and, below, 999 milliseconds.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    const int milli = static_cast<int>((ms % 1000 + 1000) % 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
    return buf;
}

// Turns "20240131T235959.123Z" into "2024-01-31 23:59:59 UTC", dropping the milliseconds. Text
// that is no stamp comes back unchanged.
std::string readableStamp(std::string_view s) {
    if (!isStamp(s)) return std::string(s);
    std::string out;
    out.append(s.substr(0, 4)).append("-").append(s.substr(4, 2)).append("-").append(s.substr(6, 2));
    out.append(" ").append(s.substr(9, 2)).append(":").append(s.substr(11, 2)).append(":").append(s.substr(13, 2));
    return out + " UTC";
}

std::optional<CopyName> parseCopyName(std::string_view name) {
    // <file>.<stamp>[-n]: the stamp is the last one in the name, so a file name with dots
    // of its own is taken whole.
    const std::size_t z = name.rfind('Z');
    // Room for the stamp, the dot before it and at least one character of file name; this also
    // keeps start - 1 below a valid index.
    if (z == std::string_view::npos || z + 1 < kStampLength + 2) return std::nullopt;
    const std::size_t start = z + 1 - kStampLength;
    const std::string_view stamp = name.substr(start, kStampLength);
    if (!isStamp(stamp) || name[start - 1] != '.') return std::nullopt;
    const std::optional<int> clash = clashNumber(name.substr(z + 1));
    if (!clash) return std::nullopt;
    return CopyName{std::string(name.substr(0, start - 1)), std::string(stamp), *clash};
}

Status keepCopy(const fs::path& file, int keep, Clock::time_point now) {
    // Zero or less turns copying off; copies already there stay.
    if (keep <= 0) return {};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {}; // a first save replaces nothing
    const std::string name = file.filename().string();
    auto notKept = [&](const Status& why) { return Status::failure(text::kNotKept, {name, why.error()}); };

    const fs::path folder = file.parent_path() / kFolderName;
    if (Status s = ensureFolder(folder); !s) return notKept(s);
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return notKept(s);
    const std::optional<fs::path> copy = freeName(folder, name + "." + stampOf(now), "");
    if (!copy) return notKept(Status::failure(folder.string() + ": " + std::strerror(EEXIST)));
    if (Status s = writeFileAtomic(*copy, bytes); !s) return notKept(s);
    // Pruning comes last, so the new copy counts among the newest and a failed write costs no
    // older copy.
    if (Status s = prune(folder, name, keep); !s) return notKept(s);
    return {};
}

SaveOutcome saveKeeping(const fs::path& file, int keep, const std::function<Status()>& save) {
    SaveOutcome out;
    // Must run before save, as it reads the content that save replaces. The save goes ahead even
    // when the copy fails; the two results are reported separately.
    out.kept = keepCopy(file, keep);
    out.saved = save();
    return out;
}

std::vector<Entry> listHistory(const fs::path& projectFolder) {
    std::vector<Entry> out;
    const fs::path folder = projectFolder / kFolderName;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, because an error in ec would end the loop over one bad entry.
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        std::optional<CopyName> c = parseCopyName(it->path().filename().string());
        if (!c || !isProjectFileName(c->file)) continue;
        Entry e;
        e.stamp = std::move(c->stamp);
        e.clash = c->clash;
        e.file = std::move(c->file);
        e.path = it->path();
        out.push_back(std::move(e));
    }
    const fs::path loads = folder / kLoadsFolderName;
    for (fs::directory_iterator it(loads, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // Here the stamp leads the name, followed by a dash and the address, unlike the copies of
        // project files, where it comes last.
        if (it->path().extension() != ".xml" || name.size() < kStampLength + 2 ||
            !isStamp(std::string_view(name).substr(0, kStampLength)) || name[kStampLength] != '-' ||
            !it->is_regular_file(typeEc))
            continue;
        Entry e;
        e.kind = Entry::Kind::Load;
        e.stamp = name.substr(0, kStampLength);
        e.path = it->path();
        fs::path image = it->path();
        image.replace_extension(".bin");
        if (fs::is_regular_file(image, typeEc)) e.image = image;
        readLoad(e);
        out.push_back(std::move(e));
    }
    // Newest first. The path settles equal stamps and clash numbers, so the order does not depend
    // on how the folder was listed.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.stamp != b.stamp) return a.stamp > b.stamp;
        if (a.clash != b.clash) return a.clash > b.clash;
        return a.path > b.path;
    });
    return out;
}

SaveOutcome restore(const fs::path& projectFolder, const Entry& copy, int keep) {
    SaveOutcome out;
    // Only a project file's own copy goes back, and only into its own project.
    if (copy.kind != Entry::Kind::Save || !isProjectFileName(copy.file) ||
        copy.path.parent_path() != projectFolder / kFolderName) {
        out.saved = Status::failure(text::kNoSuchCopy, {copy.path.filename().string()});
        return out;
    }
    // Read before saveKeeping, whose pruning can remove this very copy: with keep 3 and three
    // copies, restoring the oldest adds a fourth and drops the oldest.
    std::string bytes;
    if (Status s = readWholeFile(copy.path, bytes); !s) {
        out.saved = std::move(s);
        return out;
    }
    const fs::path target = projectFolder / copy.file;
    return saveKeeping(target, keep, [&] { return writeFileAtomic(target, bytes); });
}

std::string safeAddressName(std::string_view address) {
    std::string out;
    for (const char c : address)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ? c : '_';
    if (out.find_first_not_of('.') == std::string::npos) return "_";
    return out;
}

Status keepLoad(const fs::path& projectFolder, const Load& load, fs::path* record) {
    auto notKept = [](const Status& why) { return Status::failure(text::kLoadNotKept, {why.error()}); };
    const fs::path folder = projectFolder / kFolderName;
    if (Status s = ensureFolder(folder); !s) return notKept(s);
    const fs::path loads = folder / kLoadsFolderName;
    if (Status s = ensureFolder(loads); !s) return notKept(s);
    const std::string stamp = stampOf(load.when);
    std::optional<fs::path> file;
    for (int clash = 1; clash <= kMaxClash && !file; ++clash) {
        // The extension is appended before any replace_extension, which would otherwise cut the
        // ".5" from an address like 10.0.0.5.
        const fs::path p = loads / (withClash(stamp + "-" + safeAddressName(load.address), clash) + ".xml");
        fs::path bin = p;
        // Record and image share a name up to the extension, which is how listHistory pairs them,
        // so both names must be free.
        if (!taken(p) && !taken(bin.replace_extension(".bin"))) file = p;
    }
    if (!file) return notKept(Status::failure(loads.string() + ": " + std::strerror(EEXIST)));

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Load");
    root.append_child("Date").text().set(stamp.c_str());
    root.append_child("Address").text().set(load.address.c_str());
    root.append_child("Option").text().set(load.option);
    root.append_child("Read_Back").text().set(load.readBack ? "1" : "0");
    pugi::xml_node exit = root.append_child("Exit_Code");
    if (load.exitCode) exit.text().set(*load.exitCode);

    Status imageStatus;
    if (load.option != update::FirmwareOnly) {
        // The image the update sent: the one built for it when the update window opened.
        std::string bytes;
        const fs::path bank = projectFolder / "bin" / "bank.bin";
        fs::path copy = *file;
        copy.replace_extension(".bin");
        pugi::xml_node image = root.append_child("Image");
        if (Status s = readWholeFile(bank, bytes); !s) {
            image.append_child("Error").text().set(s.error().c_str());
        } else {
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            image.append_child("Checksum").text().set(update::hexText(update::boot::crc32(std::span(data, bytes.size()))).c_str());
            image.append_child("Size").text().set(static_cast<unsigned long long>(bytes.size()));
            // The image is written before the record, so the record names a file only once it
            // exists, and otherwise holds the error.
            imageStatus = writeFileAtomic(copy, bytes);
            if (imageStatus) image.append_child("File").text().set(copy.filename().string().c_str());
            else image.append_child("Error").text().set(imageStatus.error().c_str());
        }
    }
    if (Status s = xml::save(doc, *file); !s) return notKept(s);
    if (record) *record = *file;
    // Checked last, so that a failed image copy still leaves a record on disk and its path with
    // the caller.
    if (!imageStatus) return notKept(imageStatus);
    return {};
}

} // namespace telvari::history
