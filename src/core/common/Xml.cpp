#include "common/Xml.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace telvari::xml {

Status load(pugi::xml_document& doc, const std::filesystem::path& file) {
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    constexpr unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                               pugi::parse_pi | pugi::parse_doctype;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), flags);
    if (!result) {
        doc.reset();
        // Line and column (counted in characters) are what a person repairing the file needs.
        const std::size_t end =
            std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), bytes.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (bytes[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        // Appended piecewise: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + string chains.
        std::string why = "\"";
        why.append(file.string()).append("\" is not valid XML: ").append(result.description());
        why.append(" at line ").append(std::to_string(line)).append(", column ").append(std::to_string(column));
        return Status::failure(std::move(why));
    }
    return {};
}

pugi::xml_node root(const pugi::xml_document& doc) {
    pugi::xml_node first = doc.first_child();
    return first.type() == pugi::node_element ? first : pugi::xml_node();
}

std::string text(pugi::xml_node element, const std::string& def) {
    if (!element) return def;
    return element.text().get();
}

std::string childText(pugi::xml_node parent, const char* name, const std::string& def) {
    return text(parent.child(name), def);
}

std::string attribute(pugi::xml_node element, const char* name, const std::string& def) {
    const pugi::xml_attribute a = element.attribute(name);
    return a ? std::string(a.value()) : def;
}

Status save(const pugi::xml_document& doc, const std::filesystem::path& file) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writeFileAtomic(file, out.str());
}

} // namespace telvari::xml
