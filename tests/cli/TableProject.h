#pragma once

#include "pages/dali/DaliAccess.h"
#include "pages/variants/PageRegistry.h"
#include "project/ProjectFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

// A project whose every page file the configurator wrote: the pages of the "good" check
// fixture and DALI files with a device, a function and a rule, each loaded and saved by its
// page. Texts a spreadsheet would damage sit in the cells that take free text.
inline void makeWrittenProject(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    using namespace telvari;
    fs::copy(fs::path(TELVARI_FIXTURES) / "check" / "good", dir);
    dali::DaliAccess d;
    d.devices.setText(3, dali::DevEnable, "Y");
    d.devices.setText(5, dali::DevRecall, std::string(dali::kRecallLevels[2]));
    const char* function[] = {"Toggle", "No Condition", "1", "DALI Broadcast", "007", "", "all, \"quoted\"\nline"};
    for (int c = 1; c < dali::kFunctionColumns; ++c) d.functions.setText(1, c, function[c - 1]);
    const char* rule[] = {"Device", "Dimmer", "1", "0", "0", "100", "1000", "1 - all", "0", "", " 1/2 ;caf\xC3\xA9"};
    for (int c = 2; c < dali::kRuleColumns; ++c) d.rules.setText(1, c, rule[c - 2]);
    d.rules.setChecked(1, dali::RuleEnable, false);
    ASSERT_TRUE(d.saveDevices(dir / dali::kDevicesFile));
    ASSERT_TRUE(d.saveRules(dir / dali::kRulesFile));
    ProjectFiles files;
    files.setFolder(dir);
    for (const variants::VariantStep& s : variants::variantSteps()) {
        if (!s.page) continue;
        const auto page = s.page();
        const fs::path file = dir / page->definition().fileName();
        page->readProject(files);
        ASSERT_TRUE(page->load(file)) << file;
        ASSERT_TRUE(page->save(file)) << file;
    }
}

// Every file of a folder by name.
inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}
