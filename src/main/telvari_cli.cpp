// Headless tool over the core library, for installers' scripts and CI.
#include "app/Product.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

int runTexts(const std::string& languageFile, bool json, bool asTemplate, const std::string& output) {
    using namespace telvari;
    if (asTemplate) {
        const std::string text = languageTemplate();
        if (output.empty()) {
            std::cout << text;
            return std::cout.good() ? 0 : 1;
        }
        if (Status s = writeFileAtomic(output, text); !s) {
            std::cerr << s.error() << '\n';
            return 1;
        }
        return 0;
    }
    TextTable table;
    table.Set_Default_Texts();
    if (!languageFile.empty()) {
        if (Status s = Read_Language_File(table, languageFile); !s) {
            std::cerr << s.error() << '\n';
            return 1;
        }
    }
    if (json) {
        std::cout << "{";
        for (int i = 0; i < table.size(); ++i)
            std::cout << (i ? ",\n " : "\n ") << '"' << i << "\": " << jsonString(table[i]);
        std::cout << "\n}\n";
    } else {
        for (int i = 0; i < table.size(); ++i) std::cout << i << '\t' << table[i] << '\n';
    }
    return std::cout.good() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{std::string("Configurator tool for the ") + telvari::product::kCode + " converter"};
    app.set_version_flag("--version", std::string(telvari::product::kVersion));
    app.require_subcommand(1);

    std::string languageFile, output;
    bool json = false, asTemplate = false;
    CLI::App* texts = app.add_subcommand("texts", "Print the text table (English defaults, optionally with a language file applied)");
    texts->add_option("--language", languageFile, "Language file applied over the English defaults")
        ->check(CLI::ExistingFile);
    texts->add_flag("--json", json, "One JSON object from decimal index to text");
    texts->add_flag("--template", asTemplate, "Write a complete language file of the English defaults");
    texts->add_option("-o,--output", output, "File the template is written to (default: standard output)");
    texts->get_option("--json")->excludes("--template");
    texts->get_option("--language")->excludes("--template");
    texts->get_option("--output")->needs("--template");

    CLI11_PARSE(app, argc, argv);
    return runTexts(languageFile, json, asTemplate, output);
}
