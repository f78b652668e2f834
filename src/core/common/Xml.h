#pragma once

#include "common/Status.h"

#include <filesystem>
#include <pugixml.hpp>
#include <string>

namespace telvari::xml {

// Loads a file keeping every node a reader must see (declaration, comments, processing
// instructions, doctype), because the document's first node is taken as its root.
// Fails when the file cannot be read or is not well-formed XML; the reason names the file and,
// for bad XML, the parser's description with the line and column where it stopped.
Status load(pugi::xml_document& doc, const std::filesystem::path& file);

// The document's first node when it is an element, else an empty handle (whose lookups
// all fall back to their defaults).
pugi::xml_node root(const pugi::xml_document& doc);

// Child element by exact name; an empty handle when missing.
inline pugi::xml_node child(pugi::xml_node parent, const char* name) { return parent.child(name); }

// The element's text exactly as stored, or `def` when the element is missing.
std::string text(pugi::xml_node element, const std::string& def);

// Text of parent/name, or `def` when either is missing.
std::string childText(pugi::xml_node parent, const char* name, const std::string& def);

// Attribute value by exact name, or `def` when missing.
std::string attribute(pugi::xml_node element, const char* name, const std::string& def);

// Serialises the whole document unindented, without a declaration, in UTF-8, and writes
// it through the atomic writer.
Status save(const pugi::xml_document& doc, const std::filesystem::path& file);

} // namespace telvari::xml
