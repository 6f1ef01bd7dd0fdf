// Programa de pruebas de la línea de órdenes.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
        qputenv("VELQUIN_LOCALE", "es_ES");
    // Con pintura: algunas pruebas preparan en el propio proceso las páginas de un listado.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
