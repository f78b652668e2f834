// Every file the configurator writes, under every failure a file system can give: the target
// keeps its old content or gets the whole new one, the caller gets the reason, and nothing
// is left beside it. Faults are injected, since the tests run as root, whom permission bits
// never stop.
#include "TempDir.h"
#include "WriteFaultTable.h"
#include "app/Settings.h"
#include "common/AtomicFile.h"
#include "image/BankCompiler.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "project/Projects.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace telvari;

namespace {

// One writer: where it writes inside a project-like folder, and how.
struct Writer {
    const char* name;
    const char* target; // relative to the folder
    std::function<Status(const fs::path& folder)> write;
};

std::vector<Writer> writers() {
    return {
        {"settings", "Telvari.xml",
         [](const fs::path& folder) {
             Settings s;
             s.projectName = "new project";
             return writeSettings(folder / "Telvari.xml", s);
         }},
        {"Set Communication", "ParGen.xml",
         [](const fs::path& folder) {
             pargen::ParGen page;
             page.setText(pargen::BACnet_PORT, "4711");
             return page.save(folder / pargen::kFileName);
         }},
        {"DALI devices", "DALI_Access.xml",
         [](const fs::path& folder) {
             dali::DaliAccess page;
             page.setAllDevices(dali::DevEnable, "Y");
             return page.saveDevices(folder / dali::kDevicesFile);
         }},
        {"DALI rules and functions", "DALI2_Access.xml",
         [](const fs::path& folder) {
             dali::DaliAccess page;
             page.rules.setText(1, dali::RuleDevSen, "Sensor");
             return page.saveRules(folder / dali::kRulesFile);
         }},
        {"configuration image", "bin/bank.bin",
         [](const fs::path& folder) {
             image::BankCompiler compiler;
             if (Status s = compiler.Build_Bank(fs::path(TELVARI_FIXTURES) / "image/project"); !s) return s;
             return compiler.Save_Bank(folder);
         }},
        {"updater parameter file", "Ethernet_Update.xml",
         [](const fs::path& folder) {
             update::UpdaterParameters p;
             p.ipAddress = "127.0.0.1";
             p.masterFolder = folder / "MASTER";
             p.projectFolder = folder;
             return update::writeParameterFile(folder / "Ethernet_Update.xml", p);
         }},
    };
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(fs::relative(e.path(), folder).string());
    return names;
}

} // namespace

TEST(WriteFaults, TargetIsOldOrNewAndTheFailureIsReported) {
    for (const Writer& w : writers()) {
        TempDir dir;
        fs::create_directories(dir / "bin");
        const fs::path target = dir / w.target;
        ASSERT_TRUE(w.write(dir.path())) << w.name; // the new content, written without a fault
        const std::string fresh = readBytes(target);
        writeBytes(target, "old content");
        const auto before = entries(dir.path());
        for (const auto& f : kWriteFaults) {
            SCOPED_TRACE(std::string(w.name) + ", " + f.name);
            Status s;
            {
                FaultGuard guard(f.fault);
                s = w.write(dir.path());
            }
            ASSERT_FALSE(s);
            EXPECT_NE(s.error().find(target.string()), std::string::npos) << s.error();
            EXPECT_NE(s.error().find(std::strerror(f.fault.error)), std::string::npos) << s.error();
            EXPECT_EQ(readBytes(target), "old content");
            EXPECT_EQ(entries(dir.path()), before);
        }
        ASSERT_TRUE(w.write(dir.path())) << w.name;
        EXPECT_EQ(readBytes(target), fresh) << w.name;
    }
}

// A crash between the temporary file and the rename: the old file stays, and the temporary
// file left beside it is not taken for a project file, a project or a language.
TEST(WriteFaults, CrashBeforeTheRenameLeavesTheOldFileInCharge) {
    TempDir dir;
    const fs::path project = dir / "PROJECTS" / "Hall";
    fs::create_directories(project / "bin");
    pargen::ParGen old;
    old.setText(pargen::BACnet_PORT, "1000");
    ASSERT_TRUE(old.save(project / pargen::kFileName));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        injectWriteFault(WriteFault{WriteStep::Rename, 0, 0, true});
        pargen::ParGen fresh;
        fresh.setText(pargen::BACnet_PORT, "2000");
        (void)fresh.save(project / pargen::kFileName);
        std::_Exit(0); // not reached: the crash comes first
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 70);

    std::vector<std::string> strays;
    for (const auto& e : fs::directory_iterator(project))
        if (e.path().extension() == ".tmp") strays.push_back(e.path().filename().string());
    ASSERT_EQ(strays.size(), 1u);
    EXPECT_EQ(strays[0].rfind("ParGen.xml.", 0), 0u) << strays[0];

    pargen::ParGen read;
    ASSERT_TRUE(read.load(project / pargen::kFileName));
    EXPECT_EQ(read.text(pargen::BACnet_PORT), "1000");
    image::BankCompiler compiler;
    EXPECT_TRUE(compiler.Build_Bank(project));
    EXPECT_EQ(listProjects(dir / "PROJECTS"), std::vector<std::string>{"Hall"});
    // The next save replaces the file as usual.
    pargen::ParGen fresh;
    fresh.setText(pargen::BACnet_PORT, "2000");
    ASSERT_TRUE(fresh.save(project / pargen::kFileName));
    ASSERT_TRUE(read.load(project / pargen::kFileName));
    EXPECT_EQ(read.text(pargen::BACnet_PORT), "2000");
}
