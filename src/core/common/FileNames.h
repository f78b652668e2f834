#pragma once

#include <string>

namespace telvari {

// True when `name` names exactly one entry inside a folder: not empty, not "." or "..",
// no path separator (slash or backslash) and no NUL character. Names read from files or typed
// by the user pass through here before they are joined to a folder.
inline bool isSinglePathComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace telvari
