#include "common/Xml.h"

#include "common/AtomicFile.h"
#include "common/Text.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

namespace telvari::xml {

namespace {

// Windows-1252 from 0x80 to 0x9F (elsewhere it is Latin-1); 0 where the code page has no
// character. Such a byte is refused as it would be in UTF-8: no character is guessed for it.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

int cp1252(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char16_t c = kCp1252High[byte - 0x80];
    return c ? c : -1;
}

bool namesCp1252(const XML_Char* name) {
    return equalsIgnoringCase(name, "windows-1252") || equalsIgnoringCase(name, "cp1252");
}

// Expat knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII; Windows tools also write Windows-1252.
int XMLCALL onUnknownEncoding(void* declared1252, const XML_Char* name, XML_Encoding* info) {
    if (!namesCp1252(name)) return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) info->map[b] = cp1252(static_cast<unsigned char>(b));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    *static_cast<bool*>(declared1252) = true;
    return XML_STATUS_OK;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only called on what the gate passed, so every byte has its character.
std::string utf8FromCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char b : bytes) appendUtf8(out, static_cast<char32_t>(cp1252(static_cast<unsigned char>(b))));
    return out;
}

// Where the rows beyond a limit lie: from the first start tag past the limit to the
// parent's end tag. `path` gives the parent as element indices from the document down.
struct Span {
    long long begin = 0, end = 0, children = 0;
    std::vector<int> path;
};

// What the gate learns on its way through the document besides its verdict.
struct GateState {
    XML_Parser parser;
    std::string reason;
    bool declared1252 = false;         // noted by the encoding handler
    int keep = INT_MAX;                // element children kept of each element at `rowDepth`
    std::size_t rowDepth = 0;          // the root 1, its children 2
    std::vector<int> children{0};      // element children so far of each open element, the document first
    std::vector<int> path;             // index of each open element among its siblings
    std::size_t skipDepth = 0;         // depth of the element whose children are being skipped, 0 none
    std::vector<Span> spans;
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

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**) {
    GateState& s = *static_cast<GateState*>(data);
    const std::size_t parentDepth = s.children.size() - 1;
    const int index = s.children.back()++;
    if (!s.skipDepth && parentDepth == s.rowDepth && index == s.keep) {
        s.skipDepth = parentDepth;
        s.spans.push_back({XML_GetCurrentByteIndex(s.parser), 0, 0, s.path});
    }
    if (s.skipDepth && s.skipDepth == parentDepth) ++s.spans.back().children;
    s.children.push_back(0);
    s.path.push_back(index);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    GateState& s = *static_cast<GateState*>(data);
    s.children.pop_back();
    s.path.pop_back();
    if (s.skipDepth && s.skipDepth == s.children.size()) {
        s.spans.back().end = XML_GetCurrentByteIndex(s.parser);
        s.skipDepth = 0;
    }
}

// Hands the bytes to expat in slices, so that it copies a slice, not the whole file; false
// when it stopped before the end.
bool feed(XML_Parser parser, std::string_view bytes) {
    do {
        const std::size_t slice = std::min<std::size_t>(bytes.size(), 1u << 20);
        if (XML_Parse(parser, bytes.data(), static_cast<int>(slice), slice == bytes.size()) != XML_STATUS_OK)
            return false;
        bytes.remove_prefix(slice);
    } while (!bytes.empty());
    return true;
}

bool runGate(std::string_view bytes, GateState& state, std::string& reason, long long& line, long long& column) {
    state.parser = XML_ParserCreate(nullptr);
    if (!state.parser) throw std::bad_alloc();
    XML_SetUserData(state.parser, &state);
    XML_SetStartDoctypeDeclHandler(state.parser, onDoctype);
    XML_SetSkippedEntityHandler(state.parser, onSkippedEntity);
    XML_SetUnknownEncodingHandler(state.parser, onUnknownEncoding, &state.declared1252);
    if (state.keep != INT_MAX) XML_SetElementHandler(state.parser, onStart, onEnd);

    const bool ok = feed(state.parser, bytes);
    if (!ok) {
        reason = state.reason.empty() ? XML_ErrorString(XML_GetErrorCode(state.parser)) : state.reason;
        line = static_cast<long long>(XML_GetCurrentLineNumber(state.parser));
        column = static_cast<long long>(XML_GetCurrentColumnNumber(state.parser)) + 1;
    }
    XML_ParserFree(state.parser);
    return ok;
}

bool parseAs(pugi::xml_document& doc, std::string_view bytes, pugi::xml_encoding encoding) {
    constexpr unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                               pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    if (doc.load_buffer(bytes.data(), bytes.size(), flags, encoding)) return true;
    doc.reset();
    return false;
}

// Whether the document declares Windows-1252, read by expat as the gate reads it: up to the
// root's start tag.
bool declaresCp1252(std::string_view bytes) {
    bool declared = false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser, parser);
    XML_SetUnknownEncodingHandler(parser, onUnknownEncoding, &declared);
    XML_SetStartElementHandler(parser, [](void* self, const XML_Char*, const XML_Char**) {
        XML_StopParser(static_cast<XML_Parser>(self), XML_FALSE);
    });
    feed(parser, bytes);
    XML_ParserFree(parser);
    return declared;
}

// The element reached from the document by element indices.
pugi::xml_node elementAt(const pugi::xml_document& doc, const std::vector<int>& path) {
    pugi::xml_node node = doc;
    for (const int index : path) {
        int i = 0;
        pugi::xml_node n = node.first_child();
        for (; n; n = n.next_sibling())
            if (n.type() == pugi::node_element && i++ == index) break;
        node = n;
    }
    return node;
}

} // namespace

bool wellFormed(std::string_view bytes, std::string& reason, long long& line, long long& column) {
    GateState state{};
    return runGate(bytes, state, reason, line, column);
}

bool parse(pugi::xml_document& doc, std::string_view bytes) {
    // Given its encoding, pugixml does not decode again by the declaration.
    return declaresCp1252(bytes) ? parseAs(doc, utf8FromCp1252(bytes), pugi::encoding_utf8)
                                 : parseAs(doc, bytes, pugi::encoding_auto);
}

Status load(pugi::xml_document& doc, const std::filesystem::path& file, RowLimit* limit) {
    doc.reset();
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    std::string reason;
    long long line = 0, column = 0;
    GateState gate{};
    if (limit) {
        gate.keep = limit->keep;
        gate.rowDepth = static_cast<std::size_t>(limit->depth);
    }
    if (!runGate(bytes, gate, reason, line, column))
        return Status::failure(msg::kNotWellFormed,
                               {file.string(), reason, std::to_string(line), std::to_string(column)});
    for (auto span = gate.spans.rbegin(); span != gate.spans.rend(); ++span)
        bytes.erase(static_cast<std::size_t>(span->begin), static_cast<std::size_t>(span->end - span->begin));
    // The gate and the document model agree on what is well-formed; a refusal here would be
    // a limit of the model, reported without a place.
    if (!parse(doc, bytes)) return Status::failure(msg::kNotWellFormed, {file.string(), "unsupported document", "1", "1"});
    if (limit) {
        limit->notRead.clear();
        for (const Span& span : gate.spans) limit->notRead[elementAt(doc, span.path)] = span.children;
    }
    return {};
}

Status loadIfPresent(pugi::xml_document& doc, const std::filesystem::path& file, bool& present, RowLimit* limit) {
    std::error_code ec;
    present = std::filesystem::exists(file, ec);
    if (ec) return Status::failure(msg::kCannotRead, {file.string(), ec.message()});
    return present ? load(doc, file, limit) : Status();
}

long long RowLimit::beyond(pugi::xml_node parent) const {
    const auto it = notRead.find(parent);
    return it == notRead.end() ? 0 : it->second;
}

pugi::xml_node root(const pugi::xml_document& doc) {
    return doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
}

pugi::xml_node rootNamed(const pugi::xml_document& doc, const char* name) {
    const pugi::xml_node r = root(doc);
    return std::strcmp(r.name(), name) == 0 ? r : pugi::xml_node();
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
