#pragma once
// Pintura de los informes preparados: la misma función pinta cada página en la
// vista previa, en la impresora y en el PDF. Y el medidor de textos que usan
// los informes, con las mismas fuentes con que se pintan.
#include <functional>
#include <memory>
#include <unordered_map>
#include <QFont>
#include <QHash>
#include <QString>

#include "core/informes/MotorInforme.h"

class QImage;
class QPainter;
class QPrinter;

namespace velquin {

// Fuente de un estilo (sin interletraje ni ajuste a la rejilla de píxeles, para
// que los anchos sean los mismos a cualquier resolución).
QFont FuenteInforme(const QString &familia, const tEstiloTexto &estilo);

// Mide con Liberation Sans: cada carácter con su avance, guardado por estilo.
class tMedidorFuentes : public tMedidorTexto {
public:
    explicit tMedidorFuentes(const QString &familia = QStringLiteral("Liberation Sans"));
    double Ancho(const QString &texto, const tEstiloTexto &estilo) override;
    double AltoLinea(const tEstiloTexto &estilo) override;

private:
    struct tMedidas {
        double alto = 0;            // en em
        double latin[0x250] = {};   // avances en em de U+0000..U+024F (0: sin medir)
        QHash<uint, double> resto;
        QFont fuente;
    };
    tMedidas &Medidas(const tEstiloTexto &estilo);
    double Avance(tMedidas &m, uint codigo);

    QString m_familia;
    std::unordered_map<quint32, std::unique_ptr<tMedidas>> m_medidas;
    tMedidas *m_ultima = nullptr;
    quint32 m_claveUltima = 0;
};

// Medidor compartido de los informes del programa.
tMedidorFuentes &MedidorInforme();

// Pinta una página con el origen en la esquina superior izquierda del papel y
// las unidades del dispositivo del pintor (su resolución da los milímetros).
void PintarPagina(QPainter &pintor, const tDocumentoInforme &doc, int pagina);

// Página sobre papel blanco a la resolución dada (capturas, miniaturas).
QImage ImagenPagina(const tDocumentoInforme &doc, int pagina, int ppp);

// Se llama tras cada página impresa o exportada; devuelve false para cancelar.
using tAvancePaginas = std::function<bool(int pagina)>;

// Escribe el documento (o las páginas desde..hasta, contadas desde 1) en un PDF.
// Lanza ErrorVelquin si no se puede escribir; el fichero anterior queda intacto.
void EscribirPdf(const tDocumentoInforme &doc, const QString &ruta, const tAvancePaginas &avance = {});
// Imprime en la impresora ya preparada (con su intervalo de páginas, si lo tiene).
void ImprimirDocumento(const tDocumentoInforme &doc, QPrinter &impresora, const tAvancePaginas &avance = {});

} // namespace velquin
