#pragma once
// Listados de apuntes y extractos de cuenta, detallados o resumidos, agrupados
// por meses, contabilidades, cuentas, clases o grupos, sobre los apuntes que
// pasan el filtro del diario. Los apuntes se leen de uno en uno mientras se
// preparan las páginas.
#include <memory>
#include <optional>
#include <QDate>
#include <QHash>
#include <QStringList>

#include "core/informes/InformePrograma.h"

namespace velquin {

class TFormDatos;
class tSentencia;
class tUsoConexion;

enum tOrdenListado : int { OrdenMeses = 0, OrdenContas = 1, OrdenCuentas = 2, OrdenClases = 3, OrdenGrupos = 4 };

struct tOpcionesListadoApuntes {
    bool detallado = false;        // detallado o resumido
    int orden = OrdenMeses;
    bool saldos = false;           // extracto: con el saldo de cada apunte
    bool monedaAlternativa = false;
    bool notas = false;            // solo en los detallados
};

// Textos de los filtros que encabezan el listado (LblFiltroConta...).
struct tEtiquetasFiltro {
    QString conta = QStringLiteral("Todas las contabilidades");
    QString cuenta = QStringLiteral("Todas las cuentas");
    QString clase = QStringLiteral("Todas las clases");
    QString grupo = QStringLiteral("Todos los grupos");
    QString fecha = QStringLiteral("Todas las fechas");
    QString tipoOperacion = QStringLiteral("Todos (Traspasos incluidos)");
};

// Periodo de un extracto: la cuenta y las fechas del filtro (nulas: sin límite).
// Con él, el extracto empieza con el saldo anterior y acaba con el saldo final.
struct tPeriodoExtracto {
    qint64 cuenta = -1;
    QDate desde;
    QDate hasta;
};

// Saldos de una cuenta al empezar y al acabar un periodo, tal como los guardan sus
// apuntes (el saldo inicial de la cuenta si no hay apuntes antes).
struct tSaldosExtracto {
    Dinero anterior;   // antes del primer día del periodo
    Dinero final;      // al acabar el último día del periodo
    QDate fechaFinal;  // fecha del último apunte que cuenta para el saldo final (nula si ninguno)
};
tSaldosExtracto SaldosExtracto(TFormDatos &datos, const tPeriodoExtracto &periodo);

// Etiquetas a partir de lo que muestran los filtros (texto vacío: sin filtro).
// Las fechas son los textos de los paneles, en el formato del programa.
tEtiquetasFiltro EtiquetasFiltro(const QString &conta, const QString &cuenta, const QString &clase,
                                 const QString &grupo, const QString &fechaInicio, const QString &fechaFin,
                                 const QString &tipoOperacion, bool ocultarTraspasos);

// "Apuntes (Detalle) - Ordenado por meses" y demás.
QString TituloListadoApuntes(const tOpcionesListadoApuntes &opciones);
// "Listado de Apuntes Detallado" y demás (cabecera de página).
QString NombreListadoApuntes(const tOpcionesListadoApuntes &opciones);
// Líneas de la consulta: selección, "where" con el filtro (si lo hay) y el orden.
// Lanza ErrorVelquin si el filtro no es válido para la tabla de apuntes.
QStringList SqlListadoApuntes(const QString &filtro, int orden);

class tListadoApuntes : public tInformePrograma {
public:
    // filtro: texto del filtro de los apuntes (el de Aplicar_Filtros), vacío para todos.
    tListadoApuntes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                    const tEtiquetasFiltro &etiquetas, const tFormatosImporte &formatos = tFormatosImporte());
    ~tListadoApuntes() override;

    // Extracto con saldo anterior y saldo final (antes de Abrir); solo cuenta con saldos.
    void FijarPeriodoExtracto(const tPeriodoExtracto &periodo) { m_periodo = periodo; }
    // Lanza la consulta; lanza ErrorVelquin (o el error del almacén) si no se puede.
    void Abrir();
    // Con periodo de extracto, sus saldos (tras Abrir).
    bool ConSaldosExtracto() const { return m_op.saldos && m_periodo.cuenta > 0; }
    const tSaldosExtracto &SaldosDelExtracto() const { return m_saldos; }
    const tOpcionesListadoApuntes &Opciones() const { return m_op; }
    QString LblTitulo() const { return m_lblTitulo; }
    const tEtiquetasFiltro &Etiquetas() const { return m_etiquetas; }

    bool Siguiente() override;
    bool ConGrupos() const override { return true; }
    QVariant ClaveGrupo() override;
    void Titulo(tLienzoBanda &l) override;
    void Apertura(tLienzoBanda &l) override;
    void CabeceraGrupo(tLienzoBanda &l) override;
    void Detalle(tLienzoBanda &l) override;
    void PieGrupo(tLienzoBanda &l) override;
    void Resumen(tLienzoBanda &l) override;
    QStringList ColumnasCsv() const override;

    // Campos de un listado: qué se imprime, en qué línea, dónde y con qué título.
    enum tCampo { Fecha, Letra, Clase, Grupo, Importe, Conta, Concepto, ImporteAlt, Cuenta, Saldo, SaldoAlt };
    struct tColumna {
        tCampo campo;
        int linea;
        double x;
        double ancho;
        tAlineacion alineacion;
        QString titulo; // vacío: sin título de columna
        QString csv;
    };

private:
    struct tFila {
        qint64 conta = 0, cuenta = 0, clase = 0, grupo = 0, tipo = 0;
        QDate fecha;
        QString concepto, notas;
        Dinero importe, saldo;
    };

    QString TextoCampo(tCampo campo) const;
    // Importe de un campo de importe (con su signo) o nada si no lo es.
    std::optional<Dinero> ImporteCampo(tCampo campo) const;
    void Totales(tLienzoBanda &l, double y, Dinero ingresos, Dinero gastos);
    // Línea de saldo de un extracto: fecha, rótulo y saldo en sus columnas; devuelve su alto.
    double LineaSaldo(tLienzoBanda &l, double y, const QDate &fecha, const QString &rotulo, Dinero saldo,
                      bool enImporte = false);
    int IndiceColumna(tCampo campo) const;

    TFormDatos &m_datos;
    QString m_filtro;
    tOpcionesListadoApuntes m_op;
    tEtiquetasFiltro m_etiquetas;
    tFormatosImporte m_formatos;
    QString m_lblTitulo;
    QList<tColumna> m_columnas;
    int m_lineas = 1;
    std::unique_ptr<tUsoConexion> m_uso;
    std::unique_ptr<tSentencia> m_consulta;
    QHash<qint64, QString> m_contas, m_cuentas, m_clases, m_grupos;
    tFila m_fila;
    tPeriodoExtracto m_periodo;
    tSaldosExtracto m_saldos;
};

} // namespace velquin
