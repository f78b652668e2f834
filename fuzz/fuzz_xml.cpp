// The well-formedness gate against the document model: what the gate lets through, the
// model must read, and every element's value must be readable.
#include "FuzzSupport.h"
#include "common/Xml.h"

using namespace telvari;

namespace {
void visit(pugi::xml_node node, int depth) {
    if (depth > 200) return;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        (void)xml::value(n);
        (void)xml::attribute(n, "Enable", "");
        visit(n, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    std::string reason;
    long long line = 0, column = 0;
    if (!xml::wellFormed(bytes, reason, line, column)) {
        if (reason.empty() || line < 1 || column < 1) broken("a refusal without a reason or a place");
        return 0;
    }
    pugi::xml_document doc;
    if (!xml::parse(doc, bytes)) broken("the gate passed a document the model cannot read");
    visit(doc, 0);
    (void)xml::root(doc);
    return 0;
}
