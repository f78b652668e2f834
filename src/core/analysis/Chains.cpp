/*
 * Reads the function rows into arrays indexed by function number, then follows the next-function
 * links from each enabled rule until they stop, repeat or name a row that is not filled. The rows
 * have to be read before the rules, because the walk looks up each step in those arrays. The walks
 * share one array of marks to notice loops, and the functions they pass are collected so that
 * filled ones left over can be listed. A finished chain can then be turned into one line of text.
 */
#include "analysis/Chains.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"

namespace telvari::analysis {

// The range is tested before the array is read, so any number may be asked about; 0 is never
// filled.
bool FunctionChains::filled(int f) const {
    return f >= 1 && f <= functionCount() && !names[static_cast<std::size_t>(f)].empty();
}

FunctionChains functionRows(pugi::xml_node root) {
    FunctionChains c;
    // One slot more than there are rows lets a function number serve as the index. The arrays have
    // this size even when the root is null and no row is read.
    c.names.assign(dali::kFunctionRows + 1, {});
    c.mnemonics.assign(dali::kFunctionRows + 1, {});
    c.next.assign(dali::kFunctionRows + 1, 0);
    c.nextText.assign(dali::kFunctionRows + 1, {});
    int row = 0;
    xml::forEachElement(root.child(dali::kFunctionsSection), [&](pugi::xml_node e) {
        // A row's number is its place among the elements, so empty rows count too.
        if (++row > dali::kFunctionRows) return;
        const auto at = static_cast<std::size_t>(row);
        c.names[at] = trimmed(e.attribute("Function").value());
        c.mnemonics[at] = e.attribute("Mnemonic").value();
        const std::string_view text = trimmed(e.attribute("Next_Function").value());
        // Blank means no next function, while text that is no number becomes -1 below, as does a
        // number past the last row; nextText keeps the wording for the message.
        const std::optional<int> n = text.empty() ? 0 : strToInt(text);
        c.next[at] = n && *n >= 0 && *n <= dali::kFunctionRows ? *n : -1;
        c.nextText[at] = text;
    });
    return c;
}

namespace {

// Follows the chain from function `first` (the number a rule's Function names, or nothing
// when that is no number: `cell` is then what it says).
RuleChain walk(const FunctionChains& c, int rule, std::optional<int> first, std::string_view cell,
               std::vector<int>& seenBy) {
    RuleChain chain;
    chain.rule = rule;
    if (!first) {
        chain.end = ChainEnd::Missing;
        chain.missing = trimmed(cell);
        return chain;
    }
    int f = *first;
    if (f == 0) return chain;
    for (;;) {
        // A next number within range may still name an empty row, which is found here on the
        // following turn.
        if (!c.filled(f)) {
            chain.end = ChainEnd::Missing;
            chain.missing = std::to_string(f);
            return chain;
        }
        int& seen = seenBy[static_cast<std::size_t>(f)];
        // Rules count from 1 and the marks start at 0, so a match means this same walk was here
        // before. With 5 -> 6 -> 5 the chain holds 5 and 6 and ends as a loop; the repeat is not
        // added.
        if (seen == rule) {
            chain.end = ChainEnd::Loop;
            return chain;
        }
        seen = rule;
        chain.functions.push_back(f);
        const int n = c.next[static_cast<std::size_t>(f)];
        if (n == 0) return chain;
        if (n < 0) {
            chain.end = ChainEnd::Missing;
            chain.missing = c.nextText[static_cast<std::size_t>(f)];
            return chain;
        }
        f = n;
    }
}

} // namespace

ChainsResult functionChains(const std::filesystem::path& projectFolder) {
    ChainsResult result;
    pugi::xml_document doc;
    bool present = false;
    if (const Status read = xml::loadIfPresent(doc, projectFolder / dali::kRulesFile, present); !read)
        result.error = read.error();
    // After a failed load the work goes on with whatever the document holds, and the load error is
    // kept over the one about the root.
    const pugi::xml_node root = xml::rootNamed(doc, dali::kRulesRoot);
    if (present && result.error.empty() && !root)
        (result.error = dali::kRulesFile).append(": no ").append(dali::kRulesRoot).append(" element");
    FunctionChains& c = result.chains;
    c = functionRows(root);

    // Who reached a function last: a rule's number, so each walk sees its own loop without
    // clearing a set per rule.
    std::vector<int> seenBy(c.names.size(), 0);
    std::vector<bool> reached(c.names.size(), false);
    int row = 0;
    xml::forEachElement(root.child(dali::kRulesSection), [&](pugi::xml_node e) {
        // Disabled rules are counted before they are passed over, so switching one off does not
        // renumber those after it.
        const int r = ++row;
        const pugi::xml_attribute enable = e.attribute("Enable");
        if (!dali::ruleEnabled(enable ? enable.value() : nullptr)) return;
        const std::string_view cell = e.attribute("Function").value();
        c.rules.push_back(walk(c, r, dali::ruleFunctionNumber(cell), cell, seenBy));
        // Functions run before a loop or a missing link count as reached as well.
        for (int f : c.rules.back().functions) reached[static_cast<std::size_t>(f)] = true;
    });
    for (int f = 1; f <= c.functionCount(); ++f)
        if (c.filled(f) && !reached[static_cast<std::size_t>(f)]) c.unreached.push_back(f);
    return result;
}

std::string chainText(const FunctionChains& c, const RuleChain& chain) {
    std::string out;
    for (int f : chain.functions) {
        if (!out.empty()) out += " -> ";
        out += std::to_string(f);
        if (const std::string& m = c.mnemonics[static_cast<std::size_t>(f)]; !m.empty()) out += ' ' + m;
    }
    // The space is left out when no function precedes the remark, as for a rule that names a
    // missing function itself.
    const auto end = [&](const std::string& what) { out += (out.empty() ? "" : " ") + what; };
    if (chain.end == ChainEnd::Loop) end("(loop)");
    if (chain.end == ChainEnd::Missing) end("(missing " + chain.missing + ")");
    return out;
}

} // namespace telvari::analysis
