// The main of the window tests: a Qt application on the offscreen platform (unless another is
// asked for), the program's start-up, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "layout/startup.h"

namespace {

// The offscreen platform says for every floating window that it cannot raise it or pass on size
// hints; the tests do not rely on either, and the lines would bury the test output.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet_platform_notes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv_startup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
