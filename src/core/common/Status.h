#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace telvari {

class TextTable;

// Outcome of an operation that can fail for a reason worth telling the user. A reason is
// either a text of the text table with its "%s" / "%d" arguments, so that it is shown in
// the user's language, or plain words for what has no text of its own.
class Status {
public:
    Status() = default;
    static Status failure(std::string why) { return Status(-1, {}, std::move(why)); }
    static Status failure(int textIndex, std::vector<std::string> args);

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The reason in English.
    const std::string& error() const { return error_; }
    // The reason in the language of `texts`.
    std::string text(const TextTable& texts) const;

private:
    Status(int textIndex, std::vector<std::string> args, std::string english)
        : textIndex_(textIndex), args_(std::move(args)), error_(std::move(english)), failed_(true) {}
    int textIndex_ = -1;
    std::vector<std::string> args_;
    std::string error_;
    bool failed_ = false;
};

// Indices of the texts the configurator's own messages use.
namespace msg {
inline constexpr int kErrorTitle = 2661;
inline constexpr int kWarningTitle = 2662;
inline constexpr int kConfirmTitle = 2663;
inline constexpr int kNotWellFormed = 2664; // file, reason, line, column
inline constexpr int kCannotRead = 2665;    // file, reason
inline constexpr int kCannotWrite = 2666;   // file, reason
inline constexpr int kReplaceUnreadable = 2667; // file
inline constexpr int kProjectNameRefused = 2668; // folder name
inline constexpr int kProbeNotPermitted = 2669;
inline constexpr int kImageNotMade = 2670;      // followed by the reason on its own line
inline constexpr int kNoDataFolder = 2671;
inline constexpr int kRulesNotSaved = 2672;     // filled row, empty Dev/Sen row above it
inline constexpr int kFunctionsNotSaved = 2673; // filled row, empty Function row above it
inline constexpr int kNoElement = 2674;         // file, element
inline constexpr int kTooManyRows = 2675;       // file, rows, section, limit
inline constexpr int kReplaceIncomplete = 2676; // file
inline constexpr int kSecondWriteFailed = 2677; // file written, file not written; the reason follows
inline constexpr int kRowLacksAttribute = 2678; // file, row, section, attribute
inline constexpr int kRowsNotSaved = 2679;      // grid, filled row, empty key row, key, key, filled row
inline constexpr int kNotAscii = 2680;          // grid, row, column, text
inline constexpr int kBlankKeyRowNotSaved = 10037; // grid, row, key, key, row: the row with the empty key
inline constexpr int kBlankFunctionRowNotSaved = 10038; // the row with the empty Function, twice
inline constexpr int kBlankRuleRowNotSaved = 10039;     // the row with the empty Dev/Sen, twice
inline constexpr int kOlderFirmwareQuestion = 10150;    // version held, file, the file's version
} // namespace msg

} // namespace telvari
