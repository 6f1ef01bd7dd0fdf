#pragma once
// Los cuatro listados de apuntes (detallado y resumido, de apuntes o extractos)
// y la impresión que lanza el diario: ventana de selección, consulta con el
// filtro del diario y vista previa.
#include <memory>
#include <QObject>
#include <QString>

#include "core/informes/ListadoApuntes.h"

class QWidget;

namespace velquin {

class TFormDatos;

// Ventana de un listado de apuntes: su informe (QRApuntes...) con el título, la
// ruptura de grupo y los textos de los filtros ya puestos.
class tFormRptListadoApuntes : public QObject {
    Q_OBJECT
public:
    tFormRptListadoApuntes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                           const tEtiquetasFiltro &etiquetas, QObject *padre = nullptr);
    ~tFormRptListadoApuntes() override;

    tListadoApuntes &Informe() { return *m_informe; }
    QString Caption() const { return m_caption; }
    QString LblTitulo() const { return m_informe->LblTitulo(); }

protected:
    void Nombrar(const char *ventana, const char *informe, const QString &caption);

private:
    std::unique_ptr<tListadoApuntes> m_informe;
    QString m_caption;
};

class TFormRptApuntes : public tFormRptListadoApuntes {
    Q_OBJECT
public:
    TFormRptApuntes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                    const tEtiquetasFiltro &etiquetas, QObject *padre = nullptr);
};
class TFormRptApuntesRes : public tFormRptListadoApuntes {
    Q_OBJECT
public:
    TFormRptApuntesRes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                       const tEtiquetasFiltro &etiquetas, QObject *padre = nullptr);
};
class TFormRptExtractos : public tFormRptListadoApuntes {
    Q_OBJECT
public:
    TFormRptExtractos(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                      const tEtiquetasFiltro &etiquetas, QObject *padre = nullptr);
};
class TFormRptExtractosRes : public tFormRptListadoApuntes {
    Q_OBJECT
public:
    TFormRptExtractosRes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                         const tEtiquetasFiltro &etiquetas, QObject *padre = nullptr);
};

// El listado que corresponde a las opciones: extracto si se piden saldos, detallado o resumido.
std::unique_ptr<tFormRptListadoApuntes> CrearListadoApuntes(TFormDatos &datos, const QString &filtro,
                                                            const tOpcionesListadoApuntes &opciones,
                                                            const tEtiquetasFiltro &etiquetas);

// Lo que el diario sabe de sus filtros en el momento de imprimir.
struct tDatosDiario {
    qint64 registros = 0;       // apuntes que se ven en el diario
    QString filtro;             // texto del filtro de Aplicar_Filtros
    bool hayCuenta = false;     // la lista de cuentas muestra una cuenta
    qint64 idCuenta = -1;       // su clave (para los saldos del extracto)
    // Textos de las listas de filtros (vacíos sin filtro) y de las fechas.
    QString conta, cuenta, clase, grupo, tipoOperacion;
    QString fechaInicio, fechaFin;
    bool ocultarTraspasos = false;
};

// "Imprimir informes de apuntes": aviso si no hay apuntes, ventana de selección,
// consulta y vista previa del listado elegido.
void ImprimirInformesApuntes(TFormDatos &datos, const tDatosDiario &diario, QWidget *padre = nullptr);

} // namespace velquin
