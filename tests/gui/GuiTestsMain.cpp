// The entry of gui_tests: `gui_tests NAME [Qt Test options]` runs the tests of NAME.cpp, whose
// QTEST_MAIN registered them (GuiTestMain.h), with the remaining arguments.
#include "GuiTestMain.h"

#include <cstdio>
#include <string>
#include <vector>

namespace telvari::gui::test {
namespace {
struct GuiTest {
    std::string name;
    int (*run)(int argc, char* argv[]);
};
std::vector<GuiTest>& tests() {
    static std::vector<GuiTest> all;
    return all;
}
} // namespace

bool registerGuiTest(const char* file, int (*run)(int argc, char* argv[])) {
    std::string name = file;
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.rfind('.'));
    tests().push_back({name, run});
    return true;
}
} // namespace telvari::gui::test

int main(int argc, char* argv[]) {
    using telvari::gui::test::tests;
    if (argc >= 2) {
        for (const auto& t : tests()) {
            if (t.name != argv[1]) continue;
            argv[1] = argv[0]; // the test sees the program's name and its own options
            return t.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:", argv[0]);
    for (const auto& t : tests()) std::fprintf(stderr, " %s", t.name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
