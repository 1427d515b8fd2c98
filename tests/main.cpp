// Test entry point shared by every test executable: a headless QApplication at
// 96 DPI with the C locale, and settings, program data and work files in a
// private temporary folder so that no test touches the user's own files.
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

// The offscreen platform says so whenever a window asks for something it cannot
// do (raise, size hints); that is expected here and only buries real output.
static QtMessageHandler g_previousHandler = nullptr;

static void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("QUORVEL_PROGRAM_DIR", root + "/program");
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home.path() + "/program");

    g_previousHandler = qInstallMessageHandler(filterMessages);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    testsupport::installTestEnvironment();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
