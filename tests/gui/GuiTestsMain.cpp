// The entry of gui_tests: runs the Qt Test main() of the test file named by the first argument
// and hands it the remaining arguments.
#include <cstdio>
#include <cstring>

#define TELVARI_GUI_TEST(name) int telvari_gui_test_##name(int argc, char* argv[]);
#include "GuiTestsList.inc"
#undef TELVARI_GUI_TEST

namespace {
struct GuiTest {
    const char* name;
    int (*main)(int argc, char* argv[]);
};
#define TELVARI_GUI_TEST(name) {#name, telvari_gui_test_##name},
const GuiTest kTests[] = {
#include "GuiTestsList.inc"
};
#undef TELVARI_GUI_TEST
} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2) {
        for (const GuiTest& t : kTests) {
            if (std::strcmp(argv[1], t.name) != 0) continue;
            argv[1] = argv[0]; // the test sees its name as the program and the rest as options
            return t.main(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:", argv[0]);
    for (const GuiTest& t : kTests) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
}
