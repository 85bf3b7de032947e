#pragma once

#include "XvfbDisplay.h"
#include "app/ApplicationArguments.h"
#include "app/TidewickApp.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>

// main() for a test of real dialogs: a private X display first, then the application object
// made exactly as the application makes it (the same platform theme choice, Qt's texts in
// Chinese). Without Xvfb the test is skipped, and fails with CI=true, where it must run.
#define TIDEWICK_DESKTOP_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        XvfbDisplay display;                                                                                 \
        if (!display.whyMissing().isEmpty()) {                                                               \
            std::fprintf(stderr, "%s: %s\n", qgetenv("CI") == "true" ? "FAIL" : "SKIP",                      \
                         qPrintable(display.whyMissing()));                                                  \
            return qgetenv("CI") == "true" ? 1 : 0;                                                          \
        }                                                                                                    \
        ApplicationArguments arguments(argc, argv);                                                          \
        QApplication app(arguments.count(), arguments.values());                                             \
        arguments.applicationCreated();                                                                      \
        TidewickApp::prepareApplication();                                                                   \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
