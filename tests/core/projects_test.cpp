/*
 * Exercises project handling in a temporary directory: creating a project, deriving the paths of
 * its files, listing project folders and finding a name in a list. The first two tests work
 * through a started Shell and check its projectsFolder, projectFolder, files and settings after a
 * project is created, opened or closed. Listing and name search are called directly with a folder
 * or a vector and need no Shell.
 */
#include "TempDir.h"
#include "app/Shell.h"
#include "project/Projects.h"

#include <gtest/gtest.h>

using namespace telvari;

TEST(Projects, CreateNamesToResults) {
    const struct {
        // The cases share one Shell and run in order: the third, "Plant A" again, gives 106 only
        // because the first one created that folder.
        std::string name;
        std::optional<int> error;
    } cases[] = {
        {"Plant A", std::nullopt},
        {" Plant B ", std::nullopt},
        {"Plant A", 106},
        {"", 107},
        {"a/b", 105},
        {"a\\b", 105},
        {"/abs", 105},
        {".", 105},
        {"..", 105},
        {std::string("a\0b", 3), 105},
        {"existing-file", 105},  // a file, not a folder: the folder cannot be created
        {"dangling-link", 105},
        {"link-to-folder", 106},
        {std::string(300, 'n'), 105},
        {"...", std::nullopt},
    };
    TempDir dir;
    Shell shell(dir.path());
    shell.startUp();
    // These three entries must exist before the loop. A link to a real folder counts as a project
    // already there (106), while a link without a target gives 105 like the plain file.
    writeBytes(shell.projectsFolder / "existing-file", "x");
    std::filesystem::create_symlink(dir / "nowhere", shell.projectsFolder / "dangling-link");
    std::filesystem::create_directory_symlink(dir.path(), shell.projectsFolder / "link-to-folder");
    for (const auto& c : cases) {
        // The empty braces become a default-constructed directory_iterator, which is the end
        // iterator, so this counts the direct entries of the folder.
        const auto before = std::distance(std::filesystem::directory_iterator(shell.projectsFolder), {});
        const std::filesystem::path openBefore = shell.projectFolder;
        EXPECT_EQ(createProject(shell, c.name), c.error) << c.name;
        const auto after = std::distance(std::filesystem::directory_iterator(shell.projectsFolder), {});
        // A refused name must leave no new entry behind and keep the project opened by an earlier
        // case.
        if (c.error) {
            EXPECT_EQ(after, before) << c.name;
            EXPECT_EQ(shell.projectFolder, openBefore) << c.name;
        } else {
            EXPECT_EQ(after, before + 1) << c.name;
            EXPECT_TRUE(std::filesystem::is_directory(shell.projectsFolder / c.name / "bin")) << c.name;
            EXPECT_EQ(shell.settings.projectName, c.name);
            EXPECT_EQ(shell.projectFolder, shell.projectsFolder / c.name);
            EXPECT_EQ(shell.files[ProjectFile::KnxSetAccess], shell.projectsFolder / c.name / "KNX_SetAccess.xml");
        }
    }
    // The counts above cover only the projects folder, so these look one level higher for folders
    // made by the names holding a slash.
    EXPECT_FALSE(std::filesystem::exists(dir / "abs"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

TEST(Projects, SetFilesFollowsTheProjectInOrder) {
    TempDir dir;
    Shell shell(dir.path());
    shell.startUp();
    shell.openProject("P");
    const char* expected[] = {"ParGen.xml",          "DALI_Access.xml",          "DALI2_Access.xml",
                              "ModbusTCPM_SetAccess.xml", "DMX_Default_Values.xml", "BACnet_Master_Access.xml",
                              "ModbusM_SetAccess.xml", "SNMP_Trap.xml",            "CAN_Rec_Frames.xml",
                              "CAN_Send_Frames.xml",  "SDO_Server_CANopen.xml",   "SDO_Client_CANopen.xml",
                              "PDO_CANopen.xml",      "KNX_SetAccess.xml"};
    // Must be an ASSERT: the loop below indexes all() up to the expected count.
    ASSERT_EQ(shell.files.all().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(shell.files.all()[i], shell.projectsFolder / "P" / expected[i]);
    // Opening the empty name closes the project and clears its file paths.
    shell.openProject("");
    EXPECT_FALSE(shell.projectOpen());
    for (const auto& p : shell.files.all()) EXPECT_TRUE(p.empty());
}

TEST(Projects, ListingShowsFoldersOnlyInStableOrder) {
    TempDir dir;
    for (const char* f : {"beta", "Alpha", ".hidden", "gamma", "alpha2"}) std::filesystem::create_directory(dir / f);
    writeBytes(dir / "file.xml", "x");
    std::filesystem::create_directory_symlink(dir / "gamma", dir / "link");
    // The file and the dot folder are left out, and the link to a folder is listed like a folder.
    const std::vector<std::string> expected = {"Alpha", "alpha2", "beta", "gamma", "link"};
    EXPECT_EQ(listProjects(dir.path()), expected);
    EXPECT_TRUE(listProjects(dir / "missing").empty());
}

TEST(Projects, SearchOpenConfIgnoresLetterCase) {
    const std::vector<std::string> names = {"Alpha", "Plant A", "plant a"};
    // The result is the index of the first match: entries 1 and 2 both equal "PLANT A" without
    // regard to case, and 1 is returned. A mere beginning such as "Plant" does not match.
    EXPECT_EQ(Search_Open_Conf(names, "PLANT A"), 1);
    EXPECT_EQ(Search_Open_Conf(names, "alpha"), 0);
    EXPECT_EQ(Search_Open_Conf(names, "Plant"), -1);
    EXPECT_EQ(Search_Open_Conf(names, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "x"), -1);
}
