/*
 * Tests how settings are read from and written to Telvari.xml and what Shell makes of them at
 * start-up. The file tests compare whole Settings values: unreadable input yields defaults from
 * readSettings, whereas writeSettings reports failure in its result. The start-up tests prepare a
 * fresh temporary root, construct a Shell on it, call startUp and look at its settings, open
 * project, timer flag and texts. Some then call saveSettings and read the file again to see what
 * was kept.
 */
#include "TempDir.h"
#include "app/Settings.h"
#include "app/Shell.h"

#include <gtest/gtest.h>

using namespace telvari;

namespace {

// Must stay in step with full(), which holds the same values. It has no history group, and
// HistoryKeep relies on it ending with the closing root tag.
const char* kFull = "<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj>"
                    "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
                    "<lastlang><language>Italiano</language></lastlang>"
                    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
                    "<enable_jump_field_tables>1</enable_jump_field_tables>"
                    "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

// The values spelled out in kFull; historyKeep keeps its default because kFull does not mention
// it.
Settings full() {
    Settings s;
    s.projectName = "Plant A";
    s.ipAddress = "10.0.0.7";
    s.language = "Italiano";
    s.enableInternet = s.enableUpdate = s.enableJumpFieldTables = s.doubleClickAutoSize = true;
    return s;
}

// Renames the root in both its opening and closing tag; 13 is the length of "Conf_Settings". Each
// search starts again at the beginning, so a name that itself contains "Conf_Settings" would make
// the loop endless.
std::string withRoot(const std::string& name) {
    std::string text = kFull;
    for (std::size_t at; (at = text.find("Conf_Settings")) != std::string::npos;) text.replace(at, 13, name);
    return text;
}

} // namespace

TEST(SettingsFile, ContentsToValues) {
    const Settings defaults;
    // Equal to full() because the name of the root element does not matter to the reader.
    Settings otherRoot = full();
    Settings partial;
    partial.language = " Deutsch ";
    partial.enableUpdate = true;
    // Left at the defaults on purpose: "true", "01", " 1" and "1 " do not switch a flag on.
    Settings flagsNotExactlyOne;
    // An element that is present but empty gives an empty text, whereas a missing element keeps
    // the default.
    Settings emptyTexts;
    emptyTexts.ipAddress = "";
    emptyTexts.language = "";
    // About a million characters (1,048,576), to show that a long value is not cut.
    const std::string huge(1 << 20, 'x');
    Settings hugeValue;
    hugeValue.projectName = huge;
    // ipAddress stays at its default here, because a value that holds a child element is treated
    // as missing.
    Settings blankAndSplit;
    blankAndSplit.projectName = "   ";
    blankAndSplit.language = "Deutsch";

    // The truncated case keeps 80 characters, which end within the opening lastipadd tag, after a
    // complete projectname. Defaults are expected all the same, so a file that breaks off is not
    // taken over in part.
    const struct {
        const char* name;
        std::string content;
        Settings expected;
    } cases[] = {
        {"complete", kFull, full()},
        {"another root name", withRoot("Other"), otherRoot},
        {"declaration first", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kFull, full()},
        {"comment first", std::string("<!-- saved -->") + kFull, full()},
        {"not xml", "this is not xml", defaults},
        {"truncated", std::string(kFull).substr(0, 80), defaults},
        {"empty file", "", defaults},
        {"groups missing, order free",
         "<r><lastinternet><enable_update>1</enable_update></lastinternet><lastlang><language> Deutsch "
         "</language></lastlang></r>",
         partial},
        {"flags other than exactly 1",
         "<r><lastinternet><enable_internet>true</enable_internet><enable_update>01</enable_update>"
         "<enable_jump_field_tables> 1</enable_jump_field_tables><Double_Click_Auto_Size>1 "
         "</Double_Click_Auto_Size></lastinternet></r>",
         flagsNotExactlyOne},
        {"value in wrong group", "<r><lastlang><projectname>X</projectname></lastlang></r>", defaults},
        {"names are case-sensitive", "<r><LastProj><projectname>X</projectname></LastProj></r>", defaults},
        {"empty elements", "<r><lastipadd><ipaddress/></lastipadd><lastlang><language></language></lastlang></r>",
         emptyTexts},
        {"blank value kept, comment-split value joined, value holding elements missing",
         "<r><lastproj><projectname>   </projectname></lastproj><lastlang><language>Deu<!--x-->tsch</language>"
         "</lastlang><lastipadd><ipaddress><x>1.2.3.4</x></ipaddress></lastipadd></r>",
         blankAndSplit},
        {"huge value", "<r><lastproj><projectname>" + huge + "</projectname></lastproj></r>", hugeValue},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir / "Telvari.xml", c.content);
        EXPECT_EQ(readSettings(dir / "Telvari.xml"), c.expected) << c.name;
    }
    EXPECT_EQ(readSettings(dir / "missing.xml"), defaults);
}

TEST(SettingsFile, WrittenInOrderWithoutDeclarationAndReadBack) {
    TempDir dir;
    Settings s = full();
    // Holds characters that XML must escape, and outer blanks that must survive the round trip.
    s.projectName = " a <&> \"b\" ";
    s.language = "   "; // a blank-only value comes back as it was written
    s.enableUpdate = false;
    s.historyKeep = 7;
    ASSERT_TRUE(writeSettings(dir / "Telvari.xml", s));
    const std::string text = readBytes(dir / "Telvari.xml");
    // rfind with position 0 matches only at the very start, so a declaration ahead of the root
    // would fail here.
    EXPECT_EQ(text.rfind("<Conf_Settings><lastproj><projectname>", 0), 0u) << text;
    // Fixes the order of the flags, the 0 written for a flag that is off, and the history group as
    // the last one before the closing root tag.
    EXPECT_NE(text.find("<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
                        "<enable_jump_field_tables>1</enable_jump_field_tables>"
                        "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"
                        "<history><history_keep>7</history_keep></history></Conf_Settings>"),
              std::string::npos)
        << text;
    EXPECT_EQ(readSettings(dir / "Telvari.xml"), s);
}

// The number of earlier versions a project keeps: a whole number from 0 to 1000, else the default.
TEST(SettingsFile, HistoryKeep) {
    // A value out of range is replaced by the default 50, not moved to the nearest limit: 1001
    // gives 50, not 1000. A leading plus is accepted, a leading blank is not.
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"0", 0}, {"7", 7}, {"1000", 1000}, {"+12", 12}, {"1001", 50}, {"-1", 50}, {"ten", 50}, {"", 50}, {" 5", 50},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The closing root tag is 16 characters long, so inserting at size minus 16 makes the
        // history group the last child of the root.
        writeBytes(dir / "Telvari.xml", std::string(kFull).insert(std::string(kFull).size() - 16,
                                                                    std::string("<history><history_keep>") + c.value +
                                                                        "</history_keep></history>"));
        Settings expected = full();
        expected.historyKeep = c.expected;
        EXPECT_EQ(readSettings(dir / "Telvari.xml"), expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(readSettings(dir / "missing.xml").historyKeep, 50);
}

TEST(SettingsFile, WriteFailureIsReported) {
    TempDir dir;
    // A folder of that name stands where the file should go, so the write cannot succeed.
    std::filesystem::create_directory(dir / "Telvari.xml");
    EXPECT_FALSE(writeSettings(dir / "Telvari.xml", Settings{}));
}

TEST(ShellStartUp, FirstStartCreatesFoldersAndTakesDefaults) {
    TempDir dir;
    Shell shell(dir.path());
    ASSERT_TRUE(shell.startUp());
    for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(std::filesystem::is_directory(dir / f)) << f;
    EXPECT_EQ(shell.settings, Settings{});
    EXPECT_FALSE(shell.projectOpen());
    EXPECT_FALSE(shell.updateTimerWanted());
    EXPECT_TRUE(shell.updateReadBack);
    EXPECT_EQ(shell.updateOptionIndex, 0);
    // The text table has its full size although no language file was put into this root.
    EXPECT_EQ(shell.texts.size(), 2700);
    for (const auto& p : shell.files.all()) EXPECT_TRUE(p.empty());

    // Saving after a start without a project must work and store an empty project name.
    ASSERT_TRUE(shell.saveSettings());
    EXPECT_EQ(readSettings(dir / "Telvari.xml").projectName, "");
}

TEST(ShellStartUp, RememberedProjectOpensOnlyWhenItsFolderIsThere) {
    // The names with dots or separators get a real folder, yet must not open: that the path exists
    // is not enough, the name has to be a single folder name directly under PROJECTS.
    const struct {
        const char* name;
        bool makeFolder;
        bool open;
    } cases[] = {
        {"Plant A", true, true},
        {"Gone", false, false},
        {"..", true, false},
        {".", true, false},
        {"../PROJECTS", true, false},
        {"sub/inner", true, false},
        {"sub\\inner", true, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir / "PROJECTS");
        // The plural form is needed for "sub/inner", whose parent does not exist yet, and it
        // accepts "." and "..", which are already there.
        if (c.makeFolder) std::filesystem::create_directories(dir / "PROJECTS" / c.name);
        Settings s;
        s.projectName = c.name;
        ASSERT_TRUE(writeSettings(dir / "Telvari.xml", s));
        Shell shell(dir.path());
        shell.startUp();
        EXPECT_EQ(shell.projectOpen(), c.open) << c.name;
        // The remembered name stays in the settings even when the project is not opened, so the
        // save below cannot lose it.
        EXPECT_EQ(shell.settings.projectName, c.name) << c.name;
        if (c.open) {
            EXPECT_EQ(shell.projectFolder, dir / "PROJECTS" / c.name);
            EXPECT_EQ(shell.files[ProjectFile::ParGen], dir / "PROJECTS" / c.name / "ParGen.xml");
        }
        ASSERT_TRUE(shell.saveSettings());
        EXPECT_EQ(readSettings(dir / "Telvari.xml").projectName, c.name) << "written back unchanged";
    }
}

TEST(ShellStartUp, TimerWantedOnlyWithBothInternetFlags) {
    for (int bits = 0; bits < 4; ++bits) {
        TempDir dir;
        Settings s;
        // Counts through the four combinations: bit 0 is enableInternet and bit 1 enableUpdate, so
        // only 3 has both set.
        s.enableInternet = bits & 1;
        s.enableUpdate = bits & 2;
        ASSERT_TRUE(writeSettings(dir / "Telvari.xml", s));
        Shell shell(dir.path());
        shell.startUp();
        EXPECT_EQ(shell.updateTimerWanted(), bits == 3);
    }
}

TEST(ShellStartUp, MissingLanguageBecomesEnglishAndIsSavedSo) {
    TempDir dir;
    Settings s;
    s.language = "Klingon";
    ASSERT_TRUE(writeSettings(dir / "Telvari.xml", s));
    Shell shell(dir.path());
    shell.startUp();
    // startUp changes the setting itself, not just the texts in use, and that is why the following
    // save stores English.
    EXPECT_EQ(shell.settings.language, "English");
    shell.saveSettings();
    EXPECT_EQ(readSettings(dir / "Telvari.xml").language, "English");
}

TEST(ShellStartUp, UnreadableLanguageFileKeepsDefaultsAndSaysWhy) {
    TempDir dir;
    // A folder with the name of the language file: the path exists but cannot be read as a file.
    std::filesystem::create_directories(dir / "LANGUAGE" / "English.lng");
    Shell shell(dir.path());
    const Status s = shell.startUp();
    // A failed status does not leave the Shell without texts; the built-in ones remain usable, as
    // the next check shows.
    EXPECT_FALSE(s);
    EXPECT_EQ(shell.texts[18], "Error! Project not Valid");
}
