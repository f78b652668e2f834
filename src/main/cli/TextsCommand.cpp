/*
 * Prints the program's text table, writes a language file template or lists the texts a language
 * file lacks. One runner tries these modes in a fixed order: missing list, template, then the
 * table itself as JSON or as tab-separated lines. The option rules set at registration reject the
 * combinations that this order would otherwise silently ignore.
 */
#include "cli/Command.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "i18n/TextsInUse.h"

#include <iostream>
#include <memory>
#include <vector>

namespace telvari::cli {
namespace {

struct TextsOptions {
    std::string languageFile, output, missingFile;
    bool json = false, asTemplate = false, listMissing = false;
};

// Exit 0 when the file sets every text in use, 1 when some are missing, 2 when it cannot
// be read, so that a translator's script can tell the three apart.
int runMissing(const std::string& file) {
    std::vector<int> missing;
    if (Status s = missingTexts(file, missing); !s) {
        std::cerr << s.error() << '\n';
        return 2;
    }
    for (const int i : missing) std::cout << i << '\n';
    // Tested before the result, so that a list cut short by a write error is not taken for a full
    // one with code 1.
    if (!std::cout.good()) return 2;
    return missing.empty() ? 0 : 1;
}

int runTexts(const TextsOptions& o) {
    if (o.listMissing) return runMissing(o.missingFile);
    if (o.asTemplate) {
        const std::string text = languageTemplate();
        if (o.output.empty()) {
            std::cout << text;
            return std::cout.good() ? 0 : 1;
        }
        if (Status s = writeFileAtomic(o.output, text); !s) {
            std::cerr << s.error() << '\n';
            return 1;
        }
        return 0;
    }
    TextTable table;
    // The defaults must come first: the language file is applied over them, and an index it does
    // not set keeps its English text.
    table.Set_Default_Texts();
    if (!o.languageFile.empty()) {
        if (Status s = Read_Language_File(table, o.languageFile); !s) {
            std::cerr << s.error() << '\n';
            return 1;
        }
    }
    if (o.json) {
        std::cout << "{";
        // The comma depends on the index and not on a position: index 0 gets none, so 0 has to
        // come first in indices().
        for (const int i : TextTable::indices())
            std::cout << (i ? ",\n " : "\n ") << '"' << i << "\": " << jsonString(table[i]);
        std::cout << "\n}\n";
    } else {
        for (const int i : TextTable::indices()) std::cout << i << '\t' << table[i] << '\n';
    }
    return std::cout.good() ? 0 : 1;
}

} // namespace

Command addTextsCommand(CLI::App& app) {
    auto o = std::make_shared<TextsOptions>();
    CLI::App* texts = app.add_subcommand("texts", "Print the text table (English defaults, optionally with a language file applied)");
    texts->add_option("--language", o->languageFile, "Language file applied over the English defaults")
        ->check(CLI::ExistingFile);
    texts->add_flag("--json", o->json, "One JSON object from decimal index to text");
    texts->add_flag("--template", o->asTemplate, "Write a complete language file of the English defaults");
    texts->add_option("-o,--output", o->output, "File the template is written to (default: standard output)");
    CLI::Option* missing = texts->add_option(
        "--missing", o->missingFile, "List the indices of the texts in use that this language file does not set");
    texts->get_option("--json")->excludes("--template");
    // The missing list has its own input file and format, so it is refused together with any of
    // the other options.
    missing->excludes("--template", "--json", "--language", "--output");
    texts->get_option("--language")->excludes("--template");
    // Just the template branch reads the output path; without this rule a path given for the table
    // would have no effect.
    texts->get_option("--output")->needs("--template");
    return {texts, [o, missing] {
                // The count is known only after parsing, so it is read in the callback and not at
                // registration.
                o->listMissing = missing->count() > 0;
                return runTexts(*o);
            }};
}

} // namespace telvari::cli
