/*
 * Checks where the program keeps its files, first as pure path rules and then with a Shell working
 * on real folders. userDataFolder picks the data folder from an Environment, and Folders::of
 * combines it with the layout and the program's folder. The path tests use invented absolute paths
 * and need nothing on disk. The Shell tests take their Folders from InstalledFixture, call startUp
 * so that the data folder gets its subfolders, and then look at what was written or which language
 * file wins.
 */
#include "app/Folders.h"
#include "app/LanguageList.h"
#include "app/Shell.h"
#include "i18n/TextTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace telvari;
namespace fs = std::filesystem;

TEST(UserDataFolder, FollowsTheBaseDirectoryRules) {
    const std::optional<std::string> none;
    // The values of Environment stand in the order XDG_DATA_HOME, HOME, home of the account. A
    // value that is unset, empty or relative is passed over and the next one is tried.
    const struct {
        const char* name;
        Environment env;
        const char* folder; // empty: no folder can be found
    } cases[] = {
        {"XDG_DATA_HOME first", {"/x/data", "/home/u", "/home/p"}, "/x/data/telvari"},
        {"relative XDG_DATA_HOME ignored", {"data", "/home/u", "/home/p"}, "/home/u/.local/share/telvari"},
        {"empty XDG_DATA_HOME ignored", {"", "/home/u", none}, "/home/u/.local/share/telvari"},
        {"no HOME: the account's home", {none, none, "/home/p"}, "/home/p/.local/share/telvari"},
        {"relative HOME ignored", {none, "u", "/home/p"}, "/home/p/.local/share/telvari"},
        {"nothing absolute", {"data", "", none}, ""},
    };
    TextTable english;
    english.Set_Default_Texts();
    for (const auto& c : cases) {
        // A starting value that no case expects, so a call reporting success without setting the
        // folder is noticed.
        fs::path folder = "/unchanged";
        const Status s = userDataFolder(c.env, folder);
        // Tests the first character: the empty string marks the case that must fail.
        if (*c.folder) {
            EXPECT_TRUE(s) << c.name;
            EXPECT_EQ(folder, fs::path(c.folder)) << c.name;
        } else {
            EXPECT_FALSE(s) << c.name;
            EXPECT_EQ(s.error(), english[msg::kNoDataFolder]) << c.name;
        }
    }
}

// The configurator writes the updater's parameter file and the updater reads it through
// this one rule; the updater itself always lies beside the configurator.
TEST(Folders, EachLayoutPlacesDataAndUpdater) {
    Environment env;
    env.xdgDataHome = "/x/data";
    Folders portable;
    // XDG_DATA_HOME is set here on purpose: the portable layout has to ignore it and keep its data
    // beside the program.
    ASSERT_TRUE(Folders::of(FolderLayout::Portable, "/opt/t", env, portable));
    EXPECT_EQ(portable.data, fs::path("/opt/t"));
    EXPECT_TRUE(portable.shippedLanguages.empty());
    EXPECT_EQ(portable.settingsFile(), fs::path("/opt/t/Telvari.xml"));
    EXPECT_EQ(portable.updaterParameterFile(), fs::path("/opt/t/Ethernet_Update.xml"));
    EXPECT_EQ(portable.updaterProgram(), fs::path("/opt/t/Ethernet_Update"));

    Folders installed;
    // The shipped translations are found relative to the program: /usr/bin leads to
    // /usr/share/telvari/LANGUAGE. The data goes to the user's folder, while the updater stays in
    // /usr/bin.
    ASSERT_TRUE(Folders::of(FolderLayout::Installed, "/usr/bin", env, installed));
    EXPECT_EQ(installed.data, fs::path("/x/data/telvari"));
    EXPECT_EQ(installed.shippedLanguages, fs::path("/usr/share/telvari/LANGUAGE"));
    EXPECT_EQ(installed.settingsFile(), fs::path("/x/data/telvari/Telvari.xml"));
    EXPECT_EQ(installed.updaterParameterFile(), fs::path("/x/data/telvari/Ethernet_Update.xml"));
    EXPECT_EQ(installed.languageFolder(), fs::path("/x/data/telvari/LANGUAGE"));
    EXPECT_EQ(installed.updaterProgram(), fs::path("/usr/bin/Ethernet_Update"));

    Folders nowhere;
    // With no absolute home at all the installed layout has nowhere to put its data, so it must
    // report failure.
    EXPECT_FALSE(Folders::of(FolderLayout::Installed, "/usr/bin", Environment{}, nowhere));
    // Without a home the portable layout needs none.
    EXPECT_TRUE(Folders::of(FolderLayout::Portable, "/opt/t", Environment{}, nowhere));
}

// An unpacked installation: programs in usr/bin, shipped translations in usr/share/telvari,
// a user's home elsewhere.
struct InstalledFixture {
    InstalledFixture() {
        // The data folder is deliberately not created, because making it is the task of startUp.
        fs::create_directories(bin);
        fs::create_directories(shipped);
        Environment env;
        // With HOME alone set, the data folder becomes home/.local/share/telvari below the root,
        // the path that the member data spells out.
        env.home = (root / "home").string();
        EXPECT_TRUE(Folders::of(FolderLayout::Installed, bin, env, folders));
    }
    // Must stay the first member: the paths below are initialised from it in the order of
    // declaration.
    TempDir root;
    fs::path bin = root / "usr/bin";
    fs::path shipped = root / "usr/share/telvari/LANGUAGE";
    fs::path data = root / "home/.local/share/telvari";
    Folders folders;
};

TEST(InstalledShell, KeepsEverythingInTheDataFolder) {
    InstalledFixture f;
    {
        // The block ends the first Shell before the second starts, so what the second knows must
        // come from disk.
        Shell first(f.folders);
        ASSERT_TRUE(first.startUp());
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
            EXPECT_TRUE(fs::is_directory(f.data / folder)) << folder;
        // Possible only after startUp, since create_directory makes one level and needs PROJECTS
        // to exist.
        fs::create_directory(f.data / "PROJECTS" / "Hall");
        first.openProject("Hall");
        first.settings.ipAddress = "127.0.0.5";
        ASSERT_TRUE(first.saveSettings());
    }
    EXPECT_TRUE(fs::is_regular_file(f.data / "Telvari.xml"));
    EXPECT_TRUE(fs::is_empty(f.bin)) << "nothing beside the program";

    Shell second(f.folders);
    ASSERT_TRUE(second.startUp());
    // The open project is restored along with the settings, without another call to openProject.
    EXPECT_TRUE(second.projectOpen());
    EXPECT_EQ(second.projectFolder, f.data / "PROJECTS" / "Hall");
    EXPECT_EQ(second.settings.ipAddress, "127.0.0.5");
}

TEST(InstalledShell, UserLanguagesAddToAndOverrideShippedOnes) {
    InstalledFixture f;
    writeBytes(f.shipped / "Italiano.lng", "STR15 = Nuova (shipped)\n");
    writeBytes(f.shipped / "Deutsch.lng", "STR15 = Neu (shipped)\n");
    writeBytes(f.shipped / "Deutsch.bmp", "flag");
    writeBytes(f.shipped / "DefaultFlag.bmp", "flag");
    Shell shell(f.folders);
    ASSERT_TRUE(shell.startUp());
    // Written after startUp, which creates the user's LANGUAGE folder.
    writeBytes(f.data / "LANGUAGE" / "Deutsch.lng", "STR15 = Neu (own)\n");
    writeBytes(f.data / "LANGUAGE" / "Zeta.lng", "STR15 = Zeta\n");
    writeBytes(f.data / "LANGUAGE" / "DefaultFlag.bmp", "flag");

    // Both folders are merged into one sorted list: Deutsch.lng lies in both and appears once, and
    // the pictures are left out.
    EXPECT_EQ(listLanguageFiles(shell.languageFolders()),
              (std::vector<std::string>{"Deutsch.lng", "Italiano.lng", "Zeta.lng"}));
    const struct {
        const char* language;
        const char* text15;
    } cases[] = {{"Italiano", "Nuova (shipped)"}, {"Deutsch", "Neu (own)"}, {"Zeta", "Zeta"}};
    for (const auto& c : cases) {
        shell.settings.language = c.language;
        ASSERT_TRUE(shell.Load_Language()) << c.language;
        // Load_Language also succeeds when it falls back, so the name is compared to show that the
        // language itself was loaded.
        EXPECT_EQ(shell.settings.language, c.language);
        EXPECT_EQ(shell.texts[15], c.text15) << c.language;
    }
    // A language found nowhere falls back to English.
    shell.settings.language = "Klingon";
    ASSERT_TRUE(shell.Load_Language());
    EXPECT_EQ(shell.settings.language, "English");

    // A language's own flag, wherever it lies, comes before any default flag; the user's first.
    EXPECT_EQ(flagPictures(shell.languageFolders(), "Deutsch"),
              (std::vector<fs::path>{f.shipped / "Deutsch.bmp", f.data / "LANGUAGE" / "DefaultFlag.bmp",
                                     f.shipped / "DefaultFlag.bmp"}));
}
