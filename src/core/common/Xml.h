#pragma once

#include "common/Status.h"

#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace telvari::xml {

// Checks that `bytes` are one well-formed XML 1.0 document. Refused as well: declarations
// inside a document type (entities, attribute defaults: the document model would not apply
// them) and references to entities that are not defined. Besides the encodings expat knows,
// a document may declare Windows-1252 ("windows-1252" or "cp1252", in any case); its five
// bytes without a character are refused. On failure `reason`, `line` and `column` (both from 1,
// the column counted in characters) tell where the parser stopped.
bool wellFormed(std::string_view bytes, std::string& reason, long long& line, long long& column);

// Parses a document that is known to be well-formed, keeping every node a reader must see
// (declaration, comments, processing instructions, doctype, blank character data), since a
// blank value is a value. A document declaring Windows-1252 is read as UTF-8 transcoded.
bool parse(pugi::xml_document& doc, std::string_view bytes);

// Rows a page can never show cost neither time nor memory: the gate still reads the whole
// file (a fault after them is refused), but of each element at `depth` (the root 1, its
// children 2) only the first `keep` element children enter the document model; `notRead`
// tells how many of a parent's were left out.
struct RowLimit {
    int depth;
    int keep;
    std::map<pugi::xml_node, long long> notRead;

    long long beyond(pugi::xml_node parent) const;
};

// Reads a file, refuses what is not well-formed XML and parses the rest. The reason names
// the file and, for bad XML, the parser's description with the line and column.
Status load(pugi::xml_document& doc, const std::filesystem::path& file, RowLimit* limit = nullptr);

// Loads `file` when it exists; `present` tells whether it does. A missing file is no error.
Status loadIfPresent(pugi::xml_document& doc, const std::filesystem::path& file, bool& present,
                     RowLimit* limit = nullptr);

// Calls f(element) for every element child of `parent` in document order, whatever its
// name (rows are taken by position); returns how many there were.
template <typename F>
int forEachElement(pugi::xml_node parent, F&& f) {
    int count = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) {
            ++count;
            f(n);
        }
    return count;
}

// The document's root: its first element, past any declaration, comments, processing
// instructions and document type that other tools write ahead of it. An empty handle (whose
// lookups all fall back to their defaults) only for a document that is not loaded.
pugi::xml_node root(const pugi::xml_document& doc);

// The root when it has this name, else an empty handle.
pugi::xml_node rootNamed(const pugi::xml_document& doc, const char* name);

// Child element by exact name; an empty handle when missing.
inline pugi::xml_node child(pugi::xml_node parent, const char* name) { return parent.child(name); }

// The element's text as stored: its character data and CDATA sections joined in order,
// comments and processing instructions skipped, blanks kept. Nothing when the element is
// missing or holds elements of its own (then it is no value).
std::optional<std::string> value(pugi::xml_node element);

// The element's value, or `def` when it has none.
std::string text(pugi::xml_node element, const std::string& def);

// Text of parent/name, or `def` when either is missing.
std::string childText(pugi::xml_node parent, const char* name, const std::string& def);

// Attribute value by exact name, or `def` when missing.
std::string attribute(pugi::xml_node element, const char* name, const std::string& def);

// Serialises the whole document unindented, without a declaration, in UTF-8, and writes
// it through the atomic writer (with `mode`, as there).
Status save(const pugi::xml_document& doc, const std::filesystem::path& file, unsigned mode = 0666);

} // namespace telvari::xml
