/*
 * Prints which functions each DALI rule leads to, as text lines or as a Graphviz graph. The
 * command checks the folder, has functionChains() work out the chains, and hands the result to
 * printDot() or prints one line per rule. The graph is drawn from each function's own successor
 * rather than from whole chains, so a tail shared by several rules appears once.
 */
#include "analysis/Chains.h"
#include "cli/Command.h"
#include "common/IntConv.h"

#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

using analysis::ChainEnd;
using analysis::FunctionChains;

// A Graphviz quoted string: quotes and backslashes escaped, control characters blanked.
std::string dotString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed,
        // compare below 0x20 and be blanked.
        out += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    }
    return out + '"';
}

std::string functionLabel(const FunctionChains& c, int f) {
    // The per-function vectors are indexed by the function number itself, counted from 1. A
    // function without a mnemonic is labelled by its number alone.
    const std::string& m = c.mnemonics[static_cast<std::size_t>(f)];
    return m.empty() ? std::to_string(f) : std::to_string(f) + ' ' + m;
}

// Rules as boxes, functions as ellipses (grey when nothing reaches them), one edge per
// rule to its first function and per function to its next; a number that names no filled
// function is a dashed node, a Next Function that is no number at all a note on its edge.
void printDot(const FunctionChains& c) {
    std::cout << "digraph chains {\n  rankdir=LR;\n  node [fontname=\"Helvetica\"];\n";
    // One entry more than there are functions, so that a function number indexes it directly;
    // entry 0 stays unused.
    std::vector<bool> dangling(static_cast<std::size_t>(c.functionCount()) + 1, false);
    const auto target = [&](const std::string& from, int f) {
        std::cout << "  " << from << " -> f" << f << ";\n";
        // The missing function is only noted here and declared once near the end, however many
        // edges lead to it. The number must lie within 1 to functionCount(), or the index runs
        // past the vector.
        if (!c.filled(f)) dangling[static_cast<std::size_t>(f)] = true;
    };
    // The note's node is named after its source, for example r3_missing or f5_missing, so two
    // sources never share one.
    const auto noNumber = [&](const std::string& from, const std::string& text) {
        std::cout << "  " << from << "_missing [shape=plaintext, label=" << dotString("(missing " + text + ")")
                  << "];\n  " << from << " -> " << from << "_missing [style=dashed];\n";
    };
    for (const analysis::RuleChain& rule : c.rules) {
        const std::string r = "r" + std::to_string(rule.rule);
        std::cout << "  " << r << " [shape=box, label=" << dotString("rule " + std::to_string(rule.rule)) << "];\n";
        // Just the first edge is drawn here; the rest of the chain follows from the functions' own
        // edges below. A rule with no functions whose end is not Missing stays a box without an
        // edge.
        if (!rule.functions.empty())
            target(r, rule.functions.front());
        else if (rule.end == ChainEnd::Missing) {
            const std::optional<int> n = strToInt(rule.missing);
            // The range test guards the index in target(). With 64 functions, "12" gets an edge to
            // f12, while "999" or a text that is no number becomes a note.
            if (n && *n >= 1 && *n <= c.functionCount())
                target(r, *n);
            else
                noNumber(r, rule.missing);
        }
    }
    std::vector<bool> unreached(dangling.size(), false);
    for (int f : c.unreached) unreached[static_cast<std::size_t>(f)] = true;
    for (int f = 1; f <= c.functionCount(); ++f) {
        if (!c.filled(f)) continue;
        const std::string name = "f" + std::to_string(f);
        std::cout << "  " << name << " [label=" << dotString(functionLabel(c, f))
                  << (unreached[static_cast<std::size_t>(f)] ? ", color=gray, fontcolor=gray" : "") << "];\n";
        // Positive is the next function, negative means the field held something unusable as a
        // number, whose text is then shown, and 0 draws no edge.
        const int n = c.next[static_cast<std::size_t>(f)];
        if (n > 0) target(name, n);
        if (n < 0) noNumber(name, c.nextText[static_cast<std::size_t>(f)]);
    }
    // Runs after both loops above, since either of them can mark a number as dangling.
    for (int f = 1; f <= c.functionCount(); ++f)
        if (dangling[static_cast<std::size_t>(f)])
            std::cout << "  f" << f << " [style=dashed, label=" << dotString(std::to_string(f) + " (missing)") << "];\n";
    std::cout << "}\n";
}

} // namespace

Command addChainsCommand(CLI::App& app) {
    struct Options {
        std::string folder;
        bool dot = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* chains = app.add_subcommand(
        "chains", "Print the function chain each enabled DALI rule starts: rule N: F1 -> F2 -> ..., "
                  "ending (loop) or (missing N) where the chain ends so");
    chains->add_option("PROJECT_DIR", o->folder, "Project folder")->required();
    chains->add_flag("--dot", o->dot, "Print the rules and functions as a Graphviz graph (nodes rN and fN)");
    return {chains, [o] {
                if (!readableFolder(o->folder)) return 2;
                const analysis::ChainsResult result = analysis::functionChains(o->folder);
                if (!result.error.empty()) {
                    std::cerr << result.error << '\n';
                    return 2;
                }
                if (o->dot)
                    printDot(result.chains);
                else
                    for (const analysis::RuleChain& rule : result.chains.rules) {
                        // The blank after the colon is left out for an empty chain, so the line
                        // ends as "rule 3:" without trailing space.
                        const std::string chain = analysis::chainText(result.chains, rule);
                        std::cout << "rule " << rule.rule << ':' << (chain.empty() ? "" : " ") << chain << '\n';
                    }
                // Flushing first brings a write error, such as a full disk, into the stream state
                // that the exit code is taken from.
                std::cout.flush();
                return std::cout.good() ? 0 : 2;
            }};
}

} // namespace telvari::cli
