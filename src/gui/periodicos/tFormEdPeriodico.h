#pragma once
// Base de los editores de apuntes y traspasos periódicos: la periodicidad
// (descripción, tipo de período, fechas, frecuencia con su unidad), el importe
// con su calculadora, las comprobaciones del núcleo antes de guardar y el
// calendario que se genera, se regenera (conservando lo ya procesado) o se borra
// en la misma transacción que la operación.
#include <QDate>

#include "core/apuntes/FiltroApuntes.h"
#include "core/periodicos/Periodicos.h"
#include "gui/catalogos/tFormEdCatalogo.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class tBotonCalculadora;
class tBotonFecha;
class tComboBusqueda;
class tConsulta;

class tFormEdPeriodico : public tFormEdCatalogo {
    Q_OBJECT
public:
    tFormEdPeriodico(tClasePeriodica clase, tTabla &tabla, const tDefEdicion &def, ModoEdicion modo,
                     QWidget *padre = nullptr);

    QLineEdit *EditDescripcion() const { return m_editDescripcion; }
    tComboBusqueda *LuTipoPeriodo() const { return m_luTipoPeriodo; }
    QLineEdit *EditFechaIni() const { return m_editFechaIni; }
    QLineEdit *EditFechaFin() const { return m_editFechaFin; }
    QLineEdit *EditFrecuencia() const { return m_editFrecuencia; }
    QLabel *LblFrecuencia2() const { return m_lblFrecuencia2; }
    QLineEdit *EditImporte() const { return m_editImporte; }
    QLineEdit *EditConcepto() const { return m_editConcepto; }

    // Filtros del diario desde el que se abrió: al añadir, sus valores van antes
    // que los de las opciones.
    void FijarFiltroDiario(const tFiltroApuntes &filtro) { m_filtroDiario = filtro; }

public Q_SLOTS:
    void AccConvertirMonedaPpalExecute();

public:
    // Palabra de la unidad junto a la frecuencia.
    static QString UnidadFrecuencia(qint64 tipo, const QString &frecuencia);

protected:
    // Lista de búsqueda sobre una consulta propia (texto, clave), obligatoria.
    tComboBusqueda *Lista(const char *nombre, const QString &etiqueta, const QString &sql, const QString &campoLista,
                          const QString &campoClave, const QString &campo);
    void CrearImporte(const QString &pista);
    void CrearConceptoYNotas();
    const tFiltroApuntes &FiltroDiario() const { return m_filtroDiario; }
    // Clave del filtro del diario si está puesto; si no, la de las opciones.
    static qint64 ClavePorDefecto(qint64 filtro, qint64 opcion) { return filtro >= 0 ? filtro : opcion; }
    // Los datos de la operación según el búfer.
    virtual void LeerDatos(tPeriodico &p) const = 0;
    // Control que corresponde a un mensaje de la comprobación.
    virtual QWidget *ControlDeMensaje(const QString &mensaje) const;
    // Al añadir: valores por omisión de los datos propios.
    virtual void ValoresNuevos() {}

    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    void ActualizarUnidad();
    bool PeriodicidadCambiada() const;

    tClasePeriodica m_clase;
    QLineEdit *m_editDescripcion = nullptr;
    tComboBusqueda *m_luTipoPeriodo = nullptr;
    QLineEdit *m_editFechaIni = nullptr;
    QLineEdit *m_editFechaFin = nullptr;
    QLineEdit *m_editFrecuencia = nullptr;
    QLabel *m_lblFrecuencia2 = nullptr;
    QLineEdit *m_editImporte = nullptr;
    QLineEdit *m_editConcepto = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;
    tBotonFecha *m_btnFechaIni = nullptr;
    tBotonFecha *m_btnFechaFin = nullptr;
    tBotonCalculadora *m_btnCalculadora = nullptr;
    QAction *m_accConvertir = nullptr;
    tFiltroApuntes m_filtroDiario;
    // Periodicidad al empezar a editar.
    qint64 m_tipo = 0;
    QDate m_inicio;
    QDate m_fin;
    qint64 m_frecuencia = 0;
};

// Editor de un apunte periódico.
class TFormEdPeriodicos : public tFormEdPeriodico {
    Q_OBJECT
public:
    explicit TFormEdPeriodicos(ModoEdicion modo, QWidget *padre = nullptr);
    tComboBusqueda *LuTipoOperacion() const { return m_luTipoOperacion; }
    tComboBusqueda *LuClase() const { return m_luClase; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }
    tComboBusqueda *LuConta() const { return m_luConta; }
    tComboBusqueda *LuCuenta() const { return m_luCuenta; }

public Q_SLOTS:
    void LuClaseClick();

protected:
    void LeerDatos(tPeriodico &p) const override;
    QWidget *ControlDeMensaje(const QString &mensaje) const override;
    void ValoresNuevos() override;
    void PrepararModo(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    tComboBusqueda *m_luTipoOperacion = nullptr;
    tComboBusqueda *m_luClase = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuenta = nullptr;
    tConsulta *m_qryGrupos = nullptr;
    qint64 m_claseRecordada = -1;
};

// Editor de un traspaso periódico.
class TFormEdTraspasosPer : public tFormEdPeriodico {
    Q_OBJECT
public:
    explicit TFormEdTraspasosPer(ModoEdicion modo, QWidget *padre = nullptr);
    tComboBusqueda *LuConta() const { return m_luConta; }
    tComboBusqueda *LuCuentaEnv() const { return m_luCuentaEnv; }
    tComboBusqueda *LuCuentaRec() const { return m_luCuentaRec; }

protected:
    void LeerDatos(tPeriodico &p) const override;
    QWidget *ControlDeMensaje(const QString &mensaje) const override;
    void ValoresNuevos() override;

private:
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuentaEnv = nullptr;
    tComboBusqueda *m_luCuentaRec = nullptr;
};

} // namespace velquin
