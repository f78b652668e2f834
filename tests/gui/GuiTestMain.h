#pragma once

// The GUI test files built into the program gui_tests (see CMakeLists.txt) get this ahead of
// their own text. There each file's QTEST_MAIN registers the file's tests under the file's name
// instead of defining main(), and GuiTestsMain.cpp runs the ones the command line names. It
// replaces QTEST_MAIN_WRAPPER, the helper of Qt's QTEST_MAIN, with the same body in a function:
// should a Qt version name it otherwise, the build stops at the many main()s.
#include <QtTest/qtest.h>

namespace telvari::gui::test {
bool registerGuiTest(const char* file, int (*run)(int argc, char* argv[]));
} // namespace telvari::gui::test

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                         \
    static int telvariGuiTestMain(int argc, char* argv[]) {                                         \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                          \
        __VA_ARGS__                                                                                 \
        TestObject tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }                                                                                               \
    static const bool telvariGuiTestRegistered =                                                    \
        telvari::gui::test::registerGuiTest(__FILE__, telvariGuiTestMain);
