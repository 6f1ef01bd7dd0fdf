#pragma once
// Importes tecleados como los teclea un usuario en España y lo que deben valer:
// el punto separa los miles, la coma (o la tecla decimal del teclado numérico)
// los decimales, y lo mal escrito se rechaza con un aviso que dice cómo se ha
// leído. Las pruebas de cada campo de importe recorren la misma tabla.
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTest>

namespace velquin::pruebas {

// "⌨" en las teclas es la tecla decimal del teclado numérico.
struct tCasoImporte {
    const char *teclas;
    qint64 diezmilesimas; // lo que vale si se admite
    const char *aviso;    // si se rechaza: el comienzo del aviso
};

inline QList<tCasoImporte> CasosImportes()
{
    return {
        {"1.250,00", 12500000, nullptr},
        {"1.250", 12500000, nullptr},
        {"150.000", 1500000000, nullptr},
        {"1.250,75", 12507500, nullptr},
        {"12⌨5", 125000, nullptr},
        {"1.25.0", 0,
         "\"1.25.0\" no es un valor real válido.\rSe ha leído el punto como separador de miles: detrás del punto van "
         "tres cifras, y \"25\" tiene 2 cifras."},
        {"1,2,3", 0, "\"1,2,3\" no es un valor real válido.\rLa coma separa los decimales y solo puede aparecer una vez."},
    };
}

// Vacía la caja y teclea en ella tecla a tecla, como el usuario.
inline void TeclearImporte(QLineEdit *caja, const QString &teclas)
{
    caja->setFocus(Qt::OtherFocusReason);
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Delete);
    for (const QChar c : teclas) {
        if (c == QChar(0x2328))
            QTest::keyClick(caja, Qt::Key_Period, Qt::KeypadModifier);
        else
            QTest::keyClick(caja, c.toLatin1());
    }
}

} // namespace velquin::pruebas
