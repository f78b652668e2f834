#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// What a button press sets off: the chain of logic functions each access rule starts.
namespace telvari::analysis {

// How a rule's chain ends.
enum class ChainEnd {
    Done,    // the last function names no next function (Next Function blank or 0)
    Loop,    // the last function's next is a function already in this chain
    Missing, // the rule's Function or a Next Function names an empty row or a number out of range
};

struct RuleChain {
    int rule = 0;               // the rule's row number (1 = first rule row), as the grid numbers it
    std::vector<int> functions; // function numbers in the order the chain runs them
    ChainEnd end = ChainEnd::Done;
    std::string missing; // with Missing: the number (or text) named that is not a filled function
};

// The DALI rules -> functions -> Next Function graph of a project, read as the image compiler
// reads DALI2_Access.xml (a rule counts unless its Enable is exactly "N").
struct FunctionChains {
    std::vector<std::string> mnemonics; // by function number, [0] unused; the Mnemonic cell
    std::vector<std::string> names;     // by function number, [0] unused; the Function cell (empty: empty row)
    std::vector<int> next;              // by function number; 0 none, -1 not a number in range
    std::vector<std::string> nextText;  // by function number; the Next Function cell, trimmed
    std::vector<RuleChain> rules;       // one per enabled rule, in row order
    std::vector<int> unreached;         // filled functions no enabled rule's chain reaches, ascending

    bool filled(int f) const;
    int functionCount() const { return static_cast<int>(names.size()) - 1; }
};

// An absent DALI2_Access.xml gives no rules and no functions; an unreadable one sets `error`
// (in English) and gives what could be read.
struct ChainsResult {
    FunctionChains chains;
    std::string error;
};
ChainsResult functionChains(const std::filesystem::path& projectFolder);

// The function rows of a rules file's root, without the rules (`rules` and `unreached` stay
// empty); rows past the grid's 250 are left out.
FunctionChains functionRows(pugi::xml_node root);

// "5 hall -> 6 stairs (loop)", "7 (missing 9)", "" for a rule without a function: the chain as
// the command line prints it after "rule N: " and as the points list shows it.
std::string chainText(const FunctionChains& chains, const RuleChain& chain);

} // namespace telvari::analysis
