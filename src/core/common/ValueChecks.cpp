/*
 * Checks typed numbers and network addresses, turns them into values, and lists the serial ports
 * present. Address texts are cut at their separators into views of the caller's text, and the
 * parts are then read by the shared integer conversion. The results do not read alike:
 * Text_To_Float, Split_IP_Address and Check_BACnet_Address return true for a good text,
 * IP_To_Bytes returns true for a bad one, and Check_KNX_Address returns 0 for a good one. What the
 * outputs hold after a refusal differs as well.
 */
#include "common/ValueChecks.h"

#include "common/IntConv.h"
#include "common/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <cctype>
#include <string>

namespace telvari {

// Gives a comma or a period and nothing else; an empty or unusual decimal point counts as a comma.
char Get_Decimal_Separator(std::string_view localeDecimalPoint) {
    if (!localeDecimalPoint.empty() && (localeDecimalPoint.front() == ',' || localeDecimalPoint.front() == '.'))
        return localeDecimalPoint.front();
    return ',';
}

char Get_Decimal_Separator() {
    // The user's locale, not the program's: the program itself stays in the "C" locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return Get_Decimal_Separator(std::string_view());
    // Copied into a string because the returned pointer need not outlive the locale freed next.
    const std::string point = nl_langinfo_l(RADIXCHAR, user);
    freelocale(user);
    return Get_Decimal_Separator(point);
}

bool Text_To_Float(std::string_view text, char separator, float& value) {
    // Stays 1 whenever the text is refused, so a caller that ignores the result still has a
    // defined number.
    value = 1.0f;
    std::string s(text);
    for (char& c : s) {
        if (separator == '.' && c == ',') c = '.';
        else if (separator != '.' && c == '.') c = ',';
    }
    // Validate against the grammar, then hand the canonical form to from_chars.
    std::size_t i = 0;
    // from_chars takes no leading plus and knows only the period, so "+2,5" with a comma separator
    // is rebuilt as "2.5".
    std::string canonical;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') canonical += '-';
        ++i;
    }
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') canonical += s[i++];
        return i > start;
    };
    if (!digits()) return false;
    if (i < s.size() && s[i] == separator) {
        ++i;
        canonical += '.';
        // Digits are needed on both sides of the separator: "5," and ",5" are both refused.
        if (!digits()) return false;
    }
    // A second separator ends up here: "1,234.5" read with a period has become "1.234.5", and ".5"
    // is left over.
    if (i != s.size()) return false;
    float parsed = 0.0f;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), parsed,
                                           std::chars_format::fixed);
    // The grammar sets no limit on the number of digits, so a value outside the range of float
    // fails only at this point.
    if (ec != std::errc() || end != canonical.data() + canonical.size()) return false;
    value = parsed;
    return true;
}

} // namespace telvari

namespace telvari {
namespace {

// Splits at the first `sep`: the part before it and the part after it, both trimmed.
// False when there is no `sep`.
bool splitTrimmed(std::string_view text, char sep, std::string_view& before, std::string_view& after) {
    const auto at = text.find(sep);
    if (at == std::string_view::npos) return false;
    before = trimmed(text.substr(0, at));
    // `text` is a view passed by value, so callers may hand in the same variable as source and as
    // `after`.
    after = trimmed(text.substr(at + 1));
    return true;
}

// A legacy UART slot is real when the driver reports a UART type there. A port that another
// program holds open exclusively counts as present, as it does on any other system.
bool uartAnswers(const std::filesystem::path& device) {
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EBUSY;
    serial_struct info{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

// "ttyS2" before "ttyS10": names compare by their text, runs of digits by value.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const std::string_view na = std::string_view(a).substr(i, ei - i), nb = std::string_view(b).substr(j, ej - j);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No conversion is needed, so a run of any length cannot overflow:
            // "2" comes before "10" by length alone.
            const auto la = na.find_first_not_of('0'), lb = nb.find_first_not_of('0');
            const std::string_view va = la == std::string_view::npos ? "" : na.substr(la);
            const std::string_view vb = lb == std::string_view::npos ? "" : nb.substr(lb);
            if (va.size() != vb.size()) return va.size() < vb.size();
            if (va != vb) return va < vb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // All compared parts were equal, so the name with less left comes first; "tty2" and "tty02"
    // rank as equal.
    return a.size() - i < b.size() - j;
}

// Always gives at least one part and keeps empty ones: "1//2" gives "1", "" and "2".
std::vector<std::string_view> splitAll(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(sep);
        parts.push_back(trimmed(text.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

// `parts` may be partly or wholly overwritten even when the result is false.
bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts) {
    std::string_view rest = trimmed(text), part;
    for (int i = 0; i < 3; ++i) {
        if (!splitTrimmed(rest, '.', part, rest)) return false;
        parts[i] = part;
    }
    // Takes all that follows the third dot, so "1.2.3.4.5" leaves "4.5" here and fails the range
    // check.
    parts[3] = rest;
    for (const std::string& p : parts)
        if (!intInRange(p, 0, 255)) return false;
    return true;
}

bool IP_To_Bytes(std::string_view text, std::array<std::uint8_t, 4>& bytes) {
    // Counts as an error, but unlike the other errors it leaves `bytes` as they were.
    if (text.empty()) return true;
    bool error = false;
    std::string_view left = text;
    for (int i = 0; i < 4; ++i) {
        const auto dot = left.find('.');
        // A missing dot leaves an empty part for the first three bytes.
        const std::string_view part = i == 3 ? left : left.substr(0, dot == std::string_view::npos ? 0 : dot);
        const int v = strToIntDef(part, -1);
        if (v >= 0 && v <= 255) {
            bytes[i] = static_cast<std::uint8_t>(v);
        } else {
            bytes[i] = 0;
            error = true;
        }
        // Without a dot `left` stays whole for the last byte: "1.2" gives 1, 0, 0, 2 and an error.
        if (dot != std::string_view::npos) left.remove_prefix(dot + 1);
    }
    return error;
}

bool Check_BACnet_Address(std::string_view text, std::array<std::uint8_t, 4>& bytes, std::uint16_t& port) {
    // Cleared first and filled only after the last check, so a refused text leaves zeros and never
    // half an address.
    bytes = {};
    port = 0;
    std::array<std::string_view, 4> parts;
    std::string_view rest = text, portText;
    const char separators[4] = {'.', '.', '.', ':'};
    for (int i = 0; i < 4; ++i) {
        if (!splitTrimmed(rest, separators[i], parts[i], rest)) return false;
        if (!intInRange(parts[i], 0, 255)) return false;
    }
    portText = rest;
    if (!intInRange(portText, 0, 65535)) return false;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(strToIntDef(parts[i], 0));
    port = static_cast<std::uint16_t>(strToIntDef(portText, 0));
    return true;
}

int Check_KNX_Address(std::string_view text, bool group, bool allowZero) {
    const char own = group ? '/' : '.';
    const char foreign = group ? '.' : '/';
    if (text.find(foreign) != std::string_view::npos) return 1;
    const std::vector<std::string_view> parts = splitAll(text, own);
    std::vector<int> values;
    // A part that is no number becomes -1, which every range below refuses.
    for (const std::string_view p : parts) values.push_back(strToIntDef(p, -1));
    const auto within = [&](std::initializer_list<int> highs) {
        // Indexes `values` without a check, so no more limits may be passed than there are parts;
        // each case of the switch sees to that.
        int i = 0;
        for (const int high : highs) {
            if (values[i] < 0 || values[i] > high) return false;
            ++i;
        }
        return true;
    };
    const bool allZero = std::all_of(values.begin(), values.end(), [](int v) { return v == 0; });
    bool valid = false;
    switch (parts.size()) {
    // The limits of all forms span the same 16 bits: 31/2047, 31/7/255 and 15.15.255 each stand
    // for 65535. A lone 0 is refused even with `allowZero`, which matters only for the three-part
    // form with periods.
    case 1: valid = values[0] >= 1 && values[0] <= 65535; break;
    case 2: valid = group && within({31, 2047}) && !allZero; break;
    case 3:
        valid = group ? within({31, 7, 255}) && !allZero : within({15, 15, 255}) && (allowZero || !allZero);
        break;
    default: valid = false;
    }
    return valid ? 0 : 1;
}

// Tells the kind by the absence of a period and checks nothing else, so a plain number or an empty
// text counts as a group address.
bool Is_Group_Address(std::string_view text) { return text.find('.') == std::string_view::npos; }

std::vector<std::string> Get_Com_Ports(const std::filesystem::path& sysClassTty, const std::filesystem::path& devFolder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read ends the loop through `ec`, without an exception, and gives an
    // empty list.
    for (fs::directory_iterator it(sysClassTty, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        if (!fs::exists(entry / "device", ec)) continue; // virtual terminals and ptys have none
        const std::string name = entry.filename().string();
        const fs::path driver = fs::read_symlink(entry / "device" / "driver", ec);
        // This driver can register ports for slots with no hardware behind them, so its ports
        // alone are opened and asked. A port whose driver link cannot be read is kept.
        if (!ec && driver.filename() == "serial8250" && !uartAnswers(devFolder / name)) continue;
        ec.clear();
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<std::string> ports;
    for (const std::string& n : names) ports.push_back((devFolder / n).string());
    return ports;
}

} // namespace telvari
