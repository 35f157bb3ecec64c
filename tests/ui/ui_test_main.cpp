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

// Xerces-C keeps the grammar its parser loads for the XML layer's refusal of DTDs until the process ends; the
// leak checker of the sanitized build would report it for every program that reads XML once (the fuzz targets
// over XML say the same).
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XercesDOMParser::loadGrammar\n"; }

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet_platform_notes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv_startup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
