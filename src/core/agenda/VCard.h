#pragma once
// Ficheros vCard (.vcf) de la agenda: escritura en la versión 3.0 en UTF-8 y
// lectura de las versiones 3.0 y 4.0 (y de la 2.1 sin codificaciones), con
// los renglones plegados y los caracteres escapados del formato. Una tarjeta
// mal formada se salta con su motivo y las demás se leen.
#include <QByteArray>
#include <QList>
#include <QString>

namespace velquin {

// Los campos de la agenda que viajan en una tarjeta.
struct tContactoVCard {
    QString nombre;
    QString direccion;
    QString codPostal;
    QString localidad;
    QString provincia;
    QString pais;
    QString tfno1;
    QString tfno2;
    QString movil;
    QString fax;
    QString email;
    QString web;
    QString notas;
    QString grupo; // categoría de la tarjeta

    bool operator==(const tContactoVCard &) const = default;
};

struct tTarjetaRechazada {
    int numero = 0; // orden de la tarjeta en el fichero (desde 1)
    int linea = 0;  // línea del fichero donde empieza
    QString nombre; // el de la tarjeta, si se llegó a leer
    QString motivo;
};

struct tLecturaVCard {
    QList<tContactoVCard> contactos;
    QList<tTarjetaRechazada> rechazadas;
};

// Texto del fichero: una tarjeta por contacto, renglones de 75 bytes como mucho y fin de línea CRLF.
QByteArray EscribirVCard(const QList<tContactoVCard> &contactos);
tLecturaVCard LeerVCard(const QByteArray &texto);

// Escapado de un valor de texto (\\, \, \; y \n) y su inverso.
QString EscaparVCard(const QString &valor);
QString DesescaparVCard(const QString &valor);

} // namespace velquin
