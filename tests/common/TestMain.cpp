/*
 * Starts a test program as runTests() does, but on a plain QApplication and with the account set
 * schema declared before the first case. Platform and key file are set first, ahead of the
 * application that reads its platform on construction.
 */
#include "core/forms/SystemDialogs.h"
#include "core/text/Formats.h"
#include "shell/AllTables.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sealed secrets of the tests go under a key of their own.
    QTemporaryDir keys;
    if (qEnvironmentVariableIsEmpty("VARNEL_KEY_FILE"))
        qputenv("VARNEL_KEY_FILE", (keys.path() + QStringLiteral("/secret.key")).toLocal8Bit());
    QApplication app(argc, argv);
    Formats::apply();
    installSystemDialogs();
    declareAccountSetSchema();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
