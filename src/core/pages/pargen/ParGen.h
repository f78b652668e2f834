#pragma once

#include "common/CheckMessage.h"
#include "common/CheckRun.h"
#include "common/Status.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace telvari::pargen {

// The keys of ParGen.xml, in the order they are written.
enum Key : std::size_t {
    BACnet_IP1,
    BACnet_IP2,
    BACnet_IP3,
    BACnet_IP4,
    BACnet_SM1,
    BACnet_SM2,
    BACnet_SM3,
    BACnet_SM4,
    BACnet_GAT1,
    BACnet_GAT2,
    BACnet_GAT3,
    BACnet_GAT4,
    BACnet_EN_GAT,
    BACnet_PORT,
    BACnet_NAME_STA,
    BACnet_DEV_IDE,
    BACnet_Type,
    BACnet_Ser_Baudrate,
    BACnet_Ser_Parity,
    BACnet_Ser_ID,
    BACnet_Ser_NAME_STA,
    BACnet_Ser_Max_Master,
    BACnet_Ser_Max_Info_Frames,
    BACnet_Ser_DEV_IDE,
    BACnet_Ser_Network,
    DALI_CONSOLE_PORT,
    DALI_DISABLE_SCAN,
    DALI_ENABLE_DALI_2,
    kKeyCount
};

// Edit texts are kept exactly as typed; check boxes are "1"/"0"; lists store the
// zero-based index of their selection, -1 for none.
enum class Kind { Edit, CheckBox, List };

struct KeyInfo {
    const char* element; // element name in the file
    const char* control; // objectName of the page's control
    Kind kind;
    const char* defaultText; // edits
    int defaultNumber;       // check boxes (0/1) and lists (index)
    int itemCount;           // lists: how many items; an index outside names no item
};

extern const std::array<KeyInfo, kKeyCount> kKeys;

inline constexpr const char* kFileName = "ParGen.xml";
inline constexpr const char* kRootName = "Par_Gen";

// The fixed items of the page's lists; they are not translated.
inline constexpr std::array<const char*, 2> kTypeItems = {"BACnet/IP", "BACnet MS/TP"};
inline constexpr std::array<const char*, 6> kBaudItems = {"9600",  "19200", "38400",
                                                          "57600", "76800", "115200"};
inline constexpr std::array<const char*, 3> kParityItems = {"NONE", "ODD", "EVEN"};

inline constexpr int kTypeIp = 0;
inline constexpr int kTypeMstp = 1;

// The values of the Set Communication page.
class ParGen {
public:
    ParGen() { reset(); }

    // Every key takes its default.
    void reset();

    // Reads the file as the page does when it opens: a missing file gives the defaults;
    // each key is read on its own and falls back to its default. A file that cannot be
    // read or is not well-formed leaves the defaults and returns the reason. `found`, when
    // given, tells which keys the file held.
    Status load(const std::filesystem::path& file, std::array<bool, kKeyCount>* found = nullptr);

    // Rewrites the whole file with all 28 keys.
    Status save(const std::filesystem::path& file) const;

    // The page's OK check: the first failing value, in a fixed order, or nothing.
    std::optional<CheckMessage> Controllo_Dati() const;
    // The same walk, reporting to `run`; a finding's column is its key.
    void check(CheckRun& run) const;

    const std::string& text(Key key) const { return values_[key].text; }
    void setText(Key key, std::string text) { values_[key].text = std::move(text); }
    bool checked(Key key) const { return values_[key].number == 1; }
    void setChecked(Key key, bool on) { values_[key].number = on ? 1 : 0; }
    // Selection of a list key, -1 when none.
    int selection(Key key) const { return values_[key].number; }
    void setSelection(Key key, int index);

    bool operator==(const ParGen&) const = default;

private:
    struct Value {
        std::string text;
        int number = 0;
        bool operator==(const Value&) const = default;
    };
    std::array<Value, kKeyCount> values_;
};

// True when the name holds a character other than an ASCII letter or digit.
bool Check_Device_Name(const std::string& str);

} // namespace telvari::pargen
