#pragma once
// Motor de informes por bandas. Un informe concreto (tDefinicionInforme) da sus
// datos registro a registro y dibuja cada banda en un lienzo; el productor
// coloca las bandas en páginas A4 con sus márgenes: cabecera de página, título,
// cabecera de columnas, cabecera de grupo (repetida arriba de cada página nueva
// mientras el grupo sigue), detalle, pie de grupo, resumen y pie de página.
// Las páginas salen de una en una, de modo que la vista previa enseña la
// primera mientras se preparan las demás.
//
// Los textos se miden con un tMedidorTexto: la interfaz da uno que mide con las
// mismas fuentes con que se pinta, así ningún texto se sale de su columna.
#include <deque>
#include <memory>
#include <optional>
#include <QHash>
#include <QVariant>
#include <QVector>

#include "core/comun/Dinero.h"
#include "core/informes/DocumentoInforme.h"

namespace velquin {

// Mide textos en milímetros con un estilo de la familia del documento.
class tMedidorTexto {
public:
    virtual ~tMedidorTexto() = default;
    virtual double Ancho(const QString &texto, const tEstiloTexto &estilo) = 0;
    // Alto de una línea de texto (ascendente + descendente).
    virtual double AltoLinea(const tEstiloTexto &estilo) = 0;
};

struct tMargenes {
    double arriba = 20.0;
    double abajo = 20.0;
    double izquierda = 15.0;
    double derecha = 15.0;
};

// Estilos que usan los informes del programa (índices en tDocumentoInforme::estilos).
enum tEstiloInforme : int {
    EstiloNormal = 0,        // 9 puntos
    EstiloNegrita = 1,
    EstiloCursiva = 2,
    EstiloTitulo = 3,        // 11 puntos, negrita
    EstiloCabecera = 4,      // 8 puntos (cabecera y pie de página)
    EstiloCabeceraNegrita = 5,
};
QVector<tEstiloTexto> EstilosInforme();

// Superficie de una banda mientras se dibuja. Las posiciones son milímetros
// desde la esquina superior izquierda de la banda (el margen izquierdo).
class tLienzoBanda {
public:
    tLienzoBanda(tMedidorTexto &medidor, const QVector<tEstiloTexto> &estilos, double anchoUtil, tBanda banda);

    tBanda Banda() const { return m_banda; }
    double AnchoUtil() const { return m_anchoUtil; }
    double AltoLinea(int estilo = EstiloNormal) const;

    // Texto en una caja de `ancho` mm y el alto de una línea; si no cabe, se
    // recorta y acaba en "…". `columna`: columna del CSV (en el detalle, y en la
    // apertura y el resumen para sus filas propias); el CSV lleva el texto entero.
    void Texto(double x, double y, double ancho, const QString &texto, int estilo = EstiloNormal,
               tAlineacion alineacion = AlIzquierda, int columna = -1);
    // Como Texto, con otro valor para el CSV (por ejemplo las notas enteras).
    void TextoConValor(double x, double y, double ancho, const QString &texto, const QString &valorCsv,
                       int estilo = EstiloNormal, tAlineacion alineacion = AlIzquierda, int columna = -1);
    // Importe: se ve `texto` ("1.250,00 €") y el CSV lleva `numero` ("1250,00").
    void Numero(double x, double y, double ancho, const QString &texto, const QString &numero,
                int estilo = EstiloNormal, tAlineacion alineacion = AlDerecha, int columna = -1);
    void Linea(double x1, double y1, double x2, double y2);
    void Caja(double x, double y, double ancho, double alto);
    // Los elementos que siguen van a otra fila del CSV (una banda puede dar varias).
    void NuevaFilaCsv() { ++m_filaCsv; }
    // Alto mínimo de la banda (el alto real llega hasta el último elemento).
    void FijarAlto(double alto);
    double Alto() const;
    bool Vacia() const { return m_elementos.isEmpty() && m_altoFijado <= 0; }

    // Texto tal como cabe en `ancho` mm con el estilo dado.
    QString Recortar(const QString &texto, double ancho, int estilo) const;
    const QVector<tElementoPagina> &Elementos() const { return m_elementos; }

private:
    tMedidorTexto &m_medidor;
    const QVector<tEstiloTexto> &m_estilos;
    double m_anchoUtil;
    tBanda m_banda;
    double m_altoFijado = 0;
    double m_fondo = 0;
    int m_filaCsv = 0;
    QVector<tElementoPagina> m_elementos;
};

// Sumas de importes por grupo y del informe entero.
class tSumasInforme {
public:
    void Sumar(int indice, Dinero valor);
    Dinero Grupo(int indice) const;
    Dinero Total(int indice) const;
    void ReiniciarGrupo();
    void Reiniciar();

private:
    QVector<Dinero> m_grupo;
    QVector<Dinero> m_total;
};

// Un informe concreto: sus datos y el contenido de cada banda.
class tDefinicionInforme {
public:
    virtual ~tDefinicionInforme() = default;

    // Pasa al registro siguiente (la primera llamada, al primero); false al acabar.
    virtual bool Siguiente() = 0;
    // Grupos: un grupo nuevo empieza cuando cambia la clave del registro actual.
    virtual bool ConGrupos() const { return false; }
    virtual QVariant ClaveGrupo() { return QVariant(); }

    virtual void CabeceraPagina(tLienzoBanda &, int /*pagina*/) {}
    virtual void Titulo(tLienzoBanda &) {}
    virtual bool TituloEnCadaPagina() const { return true; }
    // Una sola vez, tras el título de la primera página y antes del primer grupo.
    virtual void Apertura(tLienzoBanda &) {}
    virtual void CabeceraColumnas(tLienzoBanda &) {}
    // Se dibuja con el primer registro del grupo y se repite tal cual en cada página nueva.
    virtual void CabeceraGrupo(tLienzoBanda &) {}
    virtual void Detalle(tLienzoBanda &) = 0;
    // Al dibujarse, el registro actual ya es el siguiente (o no hay): usa Sumas.Grupo().
    virtual void PieGrupo(tLienzoBanda &) {}
    virtual void Resumen(tLienzoBanda &) {}
    virtual void PiePagina(tLienzoBanda &, int /*pagina*/) {}

    virtual QString TituloDocumento() const { return QString(); }
    virtual QStringList ColumnasCsv() const { return {}; }
    virtual QVector<tEstiloTexto> Estilos() const { return EstilosInforme(); }
    virtual tMargenes Margenes() const { return tMargenes(); }
    virtual double AnchoPapel() const { return 210.0; }
    virtual double AltoPapel() const { return 297.0; }

    // Sumas del informe: el detalle suma, el productor reinicia las del grupo tras su pie.
    tSumasInforme Sumas;
};

// Produce las páginas de un informe de una en una.
class tProductorInforme {
public:
    enum Estado { Preparado, Procesando, Terminado };

    tProductorInforme(tDefinicionInforme &definicion, tMedidorTexto &medidor);

    std::shared_ptr<tDocumentoInforme> Documento() const { return m_documento; }
    Estado EstadoActual() const { return m_estado; }
    // Número de la página que se está preparando (o de la última hecha).
    int PaginaEnCurso() const { return m_pagina; }

    // Prepara la página siguiente; false si ya no queda ninguna.
    bool ProducirPagina();
    void ProducirTodo();

private:
    struct tBandaHecha {
        tBanda banda = tBanda::Detalle;
        double alto = 0;
        QVector<tElementoPagina> elementos;
    };

    tBandaHecha Dibujar(tBanda banda, int pagina = 0);
    void NumerarRegistro(tBandaHecha &b);
    const tBandaHecha *Mirar(size_t cual);
    std::optional<tBandaHecha> Generar();
    void Colocar(tPaginaInforme &pagina, const tBandaHecha &b, double &y);

    enum Paso { LeerPrimero, EmitirApertura, EmitirCabeceraGrupo, EmitirDetalle, Avanzar, EmitirPieGrupo, EmitirResumen, Fin };

    tDefinicionInforme &m_def;
    tMedidorTexto &m_medidor;
    std::shared_ptr<tDocumentoInforme> m_documento;
    tMargenes m_margenes;
    double m_anchoUtil = 0;
    double m_altoPie = 0;
    Estado m_estado = Preparado;
    int m_pagina = 0;
    Paso m_paso = LeerPrimero;
    bool m_hayRegistro = false;
    QVariant m_clave;
    qint32 m_registro = 0;
    std::deque<tBandaHecha> m_cola;
    std::optional<tBandaHecha> m_cabeceraGrupo; // la del grupo abierto, para repetirla
};

} // namespace velquin
