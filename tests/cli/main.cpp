// Programa de pruebas de la línea de órdenes.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
        qputenv("VELQUIN_LOCALE", "es_ES");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
