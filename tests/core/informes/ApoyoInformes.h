#pragma once
// Apoyo de las pruebas de informes: un medidor de textos fijo (cada carácter
// mide lo mismo) para que las posiciones no dependan de las fuentes, y
// consultas sobre las páginas producidas.
#include <optional>
#include <ostream>
#include <QStringList>

#include "core/informes/MotorInforme.h"

// Textos legibles en los mensajes de fallo.
static inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace velquin::pruebas {

// Cada carácter mide 0,2 mm por punto de la fuente; una línea, 0,45 mm por punto.
class MedidorFijo : public tMedidorTexto {
public:
    double Ancho(const QString &texto, const tEstiloTexto &e) override { return texto.size() * e.puntos * 0.2; }
    double AltoLinea(const tEstiloTexto &e) override { return e.puntos * 0.45; }
};

// Documento entero de una definición.
inline std::shared_ptr<tDocumentoInforme> Producir(tDefinicionInforme &def, tMedidorTexto &medidor)
{
    tProductorInforme p(def, medidor);
    p.ProducirTodo();
    return p.Documento();
}

// Textos de una banda en una página, en el orden en que se colocaron.
inline QStringList TextosBanda(const tDocumentoInforme &doc, int pagina, tBanda banda)
{
    QStringList r;
    for (const tElementoPagina &e : doc.Pagina(pagina).Elementos())
        if (e.tipo == tElementoPagina::Texto && e.banda == banda)
            r << e.texto;
    return r;
}

// Todos los textos de una página.
inline QStringList TextosPagina(const tDocumentoInforme &doc, int pagina)
{
    QStringList r;
    for (const tElementoPagina &e : doc.Pagina(pagina).Elementos())
        if (e.tipo == tElementoPagina::Texto)
            r << e.texto;
    return r;
}

// Textos de todas las páginas, seguidos.
inline QStringList TextosDocumento(const tDocumentoInforme &doc)
{
    QStringList r;
    for (int i = 0; i < doc.NumPaginas(); ++i)
        r << TextosPagina(doc, i);
    return r;
}

// Lee un CSV como lo hace una hoja de cálculo: separador `sep`, celdas entre
// comillas dobles (con "" dentro y saltos de línea), filas acabadas en CRLF; sin la
// marca UTF-8 del principio.
inline QList<QStringList> FilasCsv(QByteArray bytes, QChar sep = QLatin1Char(';'))
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString t = QString::fromUtf8(bytes);
    QList<QStringList> filas;
    QStringList fila;
    QString celda;
    bool comillas = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (comillas) {
            if (c == QLatin1Char('"') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                celda += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                comillas = false;
            } else {
                celda += c;
            }
        } else if (c == QLatin1Char('"') && celda.isEmpty()) {
            comillas = true;
        } else if (c == sep) {
            fila << celda;
            celda.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\n')) {
            fila << celda;
            filas << fila;
            fila.clear();
            celda.clear();
            ++i;
        } else {
            celda += c;
        }
    }
    if (!celda.isEmpty() || !fila.isEmpty())
        filas << (fila << celda);
    return filas;
}

// Primer elemento de texto con ese texto en la página (nullptr si no hay).
inline std::optional<tElementoPagina> BuscarTexto(const tDocumentoInforme &doc, int pagina, const QString &texto)
{
    for (const tElementoPagina &e : doc.Pagina(pagina).Elementos())
        if (e.tipo == tElementoPagina::Texto && e.texto == texto)
            return e;
    return std::nullopt;
}

} // namespace velquin::pruebas
