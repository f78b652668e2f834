// Start-up over a broken program folder: the configurator starts, and whatever cannot work
// says so when it is used. Permission cases run in a child process as an unprivileged user
// (permission bits do not stop root); the read-only case in a child with a private mount.
#include "TempDir.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "project/Projects.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace telvari;

namespace {

// Exit code by which a child says that its set-up was impossible. Otherwise the children return a
// count of wrong results, at most 5, so 77 cannot be mistaken for one.
constexpr int kSkip = 77;

// What a user meets over the folder: start-up, a new project, the project list, the
// settings written at close. Returns how many of them failed as expected; `reason` holds
// the settings write's complaint.
struct Outcome {
    bool projectOpen = true;
    std::optional<int> newProjectError;
    std::size_t listed = 0;
    bool settingsSaved = true;
    std::string settingsReason;
};

// The list is read before createProject runs, so a project made here is not counted: a readable
// PROJECTS gives 1, for "Hall" alone.
Outcome use(const fs::path& folder) {
    Shell shell(folder);
    (void)shell.startUp();
    Outcome o;
    o.projectOpen = shell.projectOpen();
    o.listed = listProjects(shell.projectsFolder).size();
    o.newProjectError = createProject(shell, "New");
    const Status saved = shell.saveSettings();
    o.settingsSaved = static_cast<bool>(saved);
    o.settingsReason = saved.error();
    return o;
}

// Runs `body` in a child process and returns its exit code.
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    // _Exit skips the exit handlers and static destructors, which the child only inherited from
    // the parent's test run.
    if (child == 0) std::_Exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which is neither 0 nor kSkip, so the caller's
    // expectation fails instead of skipping.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The user id is changed last, because giving it up also gives up the right to change the groups.
// Without setgroups the child would keep the parent's supplementary groups and their access.
bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// A program folder that a user remembered project "Hall" in.
void prepare(const fs::path& folder) {
    for (const char* f : {"MASTER", "PROJECTS/Hall", "LANGUAGE"}) fs::create_directories(folder / f);
    Settings s;
    s.projectName = "Hall";
    // ASSERT_TRUE leaves the function with a plain return, so prepare has to return void.
    ASSERT_TRUE(writeSettings(folder / "Telvari.xml", s));
}

} // namespace

TEST(BrokenProgramFolder, FilesWhereFoldersBelongAndTheOtherWayRound) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> breakIt;
        bool projectOpen;
        // std::nullopt means that creating the project is expected to work.
        std::optional<int> newProjectError;
        bool settingsSaved;
    } cases[] = {
        {"PROJECTS is a file",
         [](const fs::path& f) {
             fs::remove_all(f / "PROJECTS");
             writeBytes(f / "PROJECTS", "x");
         },
         false, 105, true},
        {"LANGUAGE is a file",
         [](const fs::path& f) {
             fs::remove_all(f / "LANGUAGE");
             writeBytes(f / "LANGUAGE", "x");
         },
         true, std::nullopt, true},
        {"MASTER is a file",
         [](const fs::path& f) {
             fs::remove_all(f / "MASTER");
             writeBytes(f / "MASTER", "x");
         },
         true, std::nullopt, true},
        {"settings file is a folder",
         [](const fs::path& f) {
             // The file must go first, since a folder cannot be made under a name already taken.
             // With it goes the remembered "Hall", so no project is open, yet PROJECTS still takes
             // a new one.
             fs::remove(f / "Telvari.xml");
             fs::create_directory(f / "Telvari.xml");
         },
         false, std::nullopt, false},
        {"remembered project is a file",
         [](const fs::path& f) {
             // Only the entry "Hall" is spoiled. PROJECTS stays a folder, so "New" can still be
             // created beside it.
             fs::remove_all(f / "PROJECTS/Hall");
             writeBytes(f / "PROJECTS/Hall", "x");
         },
         false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks a folder of its own, so no damage carries over to the next.
        TempDir dir;
        prepare(dir.path());
        c.breakIt(dir.path());
        const Outcome o = use(dir.path());
        EXPECT_EQ(o.projectOpen, c.projectOpen);
        EXPECT_EQ(o.newProjectError, c.newProjectError);
        EXPECT_EQ(o.settingsSaved, c.settingsSaved);
        if (!c.settingsSaved) {
            EXPECT_NE(o.settingsReason.find("Telvari.xml"), std::string::npos) << o.settingsReason;
        }
    }
}

TEST(BrokenProgramFolder, FoldersThatRefuseReadingOrWriting) {
    const struct {
        const char* name;
        const char* folder;
        fs::perms mode;
        bool projectOpen;
        std::optional<int> newProjectError;
        std::size_t listed;
        bool settingsSaved;
    } cases[] = {
        {"PROJECTS unreadable", "PROJECTS", fs::perms::none, false, 105, 0, true},
        {"PROJECTS unwritable", "PROJECTS", fs::perms::owner_read | fs::perms::owner_exec, true, 105, 1, true},
        {"LANGUAGE unreadable", "LANGUAGE", fs::perms::none, true, std::nullopt, 1, true},
        {"MASTER unreadable", "MASTER", fs::perms::none, true, std::nullopt, 1, true},
        {"program folder unwritable", ".", fs::perms::owner_read | fs::perms::owner_exec, true, std::nullopt, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        prepare(dir.path());
        // The child must own the tree: only an owner may change a mode, and the modes in the table
        // set owner bits. The iterator does not yield the top folder itself, hence the separate
        // chown after the loop.
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        const int code = inChild([&] {
            if (!becomeNobody()) return kSkip;
            fs::permissions(dir / c.folder, c.mode);
            const Outcome o = use(dir.path());
            // Each comparison adds 1 when it differs from the table, so exit code 0 means that
            // everything was as expected.
            int wrong = 0;
            wrong += o.projectOpen != c.projectOpen;
            wrong += o.newProjectError != c.newProjectError;
            wrong += o.listed != c.listed;
            wrong += o.settingsSaved != c.settingsSaved;
            // The complaint must carry the system's own text for a refused access, not just say
            // that saving failed.
            if (!c.settingsSaved) wrong += o.settingsReason.find(std::strerror(EACCES)) == std::string::npos;
            return wrong;
        });
        if (code == kSkip) GTEST_SKIP() << "cannot switch to an unprivileged user here";
        EXPECT_EQ(code, 0);
        // The mode is on the disk and outlives the child, so the parent gives the owner full
        // access again.
        fs::permissions(dir / c.folder, fs::perms::owner_all);
    }
}

TEST(BrokenProgramFolder, ReadOnlyFileSystem) {
    TempDir dir;
    prepare(dir.path());
    const int code = inChild([&] {
        // The private namespace and MS_PRIVATE keep the mounts from reaching the parent. Binding
        // the folder onto itself makes it a mount point, which the last call can then turn
        // read-only without touching the rest of the file system.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.path().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kSkip;
        const Outcome o = use(dir.path());
        int wrong = 0;
        // Reading still works, so "Hall" opens; creating a project and saving the settings must
        // both fail.
        wrong += !o.projectOpen;
        wrong += o.newProjectError != 105;
        wrong += o.settingsSaved;
        wrong += o.settingsReason.find(std::strerror(EROFS)) == std::string::npos;
        return wrong;
    });
    if (code == kSkip) GTEST_SKIP() << "no private read-only mount here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(code, 0);
}
