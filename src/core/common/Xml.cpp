#include "common/Xml.h"

#include "common/AtomicFile.h"
#include "common/Text.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <sstream>

namespace telvari::xml {

namespace {

// What stopped the gate when it was not the parser's own verdict.
struct GateState {
    XML_Parser parser;
    std::string reason;
};

void refuse(GateState& state, std::string reason) {
    if (state.reason.empty()) state.reason = std::move(reason);
    XML_StopParser(state.parser, XML_FALSE);
}

// Declarations inside the document (entities, attribute defaults) would change what the
// document says in ways the document model does not follow, so none are taken.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset) {
    if (hasInternalSubset)
        refuse(*static_cast<GateState*>(data), "declarations inside the document type are not accepted");
}

void XMLCALL onSkippedEntity(void* data, const XML_Char* name, int) {
    refuse(*static_cast<GateState*>(data), std::string("undefined entity &") + name + ";");
}

} // namespace

bool wellFormed(std::string_view bytes, std::string& reason, long long& line, long long& column) {
    GateState state{XML_ParserCreate(nullptr), {}};
    if (!state.parser) throw std::bad_alloc();
    XML_SetUserData(state.parser, &state);
    XML_SetStartDoctypeDeclHandler(state.parser, onDoctype);
    XML_SetSkippedEntityHandler(state.parser, onSkippedEntity);

    bool ok = true;
    do {
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), INT_MAX / 2);
        const bool last = chunk == bytes.size();
        if (XML_Parse(state.parser, bytes.data(), static_cast<int>(chunk), last) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        bytes.remove_prefix(chunk);
    } while (!bytes.empty());

    if (!ok) {
        reason = state.reason.empty() ? XML_ErrorString(XML_GetErrorCode(state.parser)) : state.reason;
        line = static_cast<long long>(XML_GetCurrentLineNumber(state.parser));
        column = static_cast<long long>(XML_GetCurrentColumnNumber(state.parser)) + 1;
    }
    XML_ParserFree(state.parser);
    return ok;
}

bool parse(pugi::xml_document& doc, std::string_view bytes) {
    constexpr unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                               pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    if (doc.load_buffer(bytes.data(), bytes.size(), flags)) return true;
    doc.reset();
    return false;
}

Status load(pugi::xml_document& doc, const std::filesystem::path& file) {
    doc.reset();
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    std::string reason;
    long long line = 0, column = 0;
    if (!wellFormed(bytes, reason, line, column))
        return Status::failure(msg::kNotWellFormed,
                               {file.string(), reason, std::to_string(line), std::to_string(column)});
    // The gate and the document model agree on what is well-formed; a refusal here would be
    // a limit of the model, reported without a place.
    if (!parse(doc, bytes)) return Status::failure(msg::kNotWellFormed, {file.string(), "unsupported document", "1", "1"});
    return {};
}

Status loadIfPresent(pugi::xml_document& doc, const std::filesystem::path& file, bool& present) {
    std::error_code ec;
    present = std::filesystem::exists(file, ec);
    if (ec) return Status::failure(msg::kCannotRead, {file.string(), ec.message()});
    return present ? load(doc, file) : Status();
}

pugi::xml_node root(const pugi::xml_document& doc) {
    pugi::xml_node first = doc.first_child();
    return first.type() == pugi::node_element ? first : pugi::xml_node();
}

std::optional<std::string> value(pugi::xml_node element) {
    if (!element) return std::nullopt;
    std::string out;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out += n.value();
            break;
        case pugi::node_element:
            return std::nullopt;
        default: // comments and processing instructions are no part of the value
            break;
        }
    }
    return out;
}

std::string text(pugi::xml_node element, const std::string& def) { return value(element).value_or(def); }

std::string childText(pugi::xml_node parent, const char* name, const std::string& def) {
    return text(parent.child(name), def);
}

std::string attribute(pugi::xml_node element, const char* name, const std::string& def) {
    const pugi::xml_attribute a = element.attribute(name);
    return a ? std::string(a.value()) : def;
}

namespace {

// The serialiser writes a control character of a value as a character reference, but XML 1.0
// allows none but tab, line feed and carriage return, so such a file could never be read
// again. Each forbidden one becomes U+FFFD instead: the rest of the value, and of the file,
// stays readable. Every "&" of a value is written as "&amp;", so "&#" starts a reference
// the serialiser made.
std::string withoutForbiddenReferences(const std::string& xml) {
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size();) {
        if (xml.compare(i, 2, "&#") == 0) {
            const std::size_t end = xml.find(';', i);
            const std::string_view digits = std::string_view(xml).substr(i + 2, end - i - 2);
            int code = 0;
            for (char c : digits) code = c >= '0' && c <= '9' && code < 1000 ? code * 10 + (c - '0') : 1000;
            if (end != std::string::npos && code < 0x20 && code != '\t' && code != '\n' && code != '\r') {
                out += kUtf8Replacement;
                i = end + 1;
                continue;
            }
        }
        out += xml[i++];
    }
    return out;
}

} // namespace

Status save(const pugi::xml_document& doc, const std::filesystem::path& file, unsigned mode) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writeFileAtomic(file, withoutForbiddenReferences(out.str()), mode);
}

} // namespace telvari::xml
