#pragma once
// Opciones del programa: el diálogo edita copias en sus controles y solo
// "Aceptar" las lleva al registro de opciones, al fichero y a los datos.
#include <memory>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace velquin {

class tBloqueoCarpeta;

class tComboBusqueda;
class tConsulta;
class tTabla;

class TFormOpciones : public QDialog {
    Q_OBJECT
public:
    // Páginas del diálogo, en orden.
    enum Pagina : int { PagGeneral = 0, PagCopiasSeg, PagApuntes, PagTraspasos, PagPeriodicos, PagMoneda, PagInformes };
    // Tema de ayuda de cada página.
    static int TemaAyudaPagina(int pagina);

    explicit TFormOpciones(QWidget *padre = nullptr);
    ~TFormOpciones() override;

    QTabWidget *PcOpciones() const { return m_pcOpciones; }
    // true mientras hay una clave nueva (o su eliminación) pendiente de aceptar.
    bool ClaveCambiada() const { return m_claveCambiada; }

public Q_SLOTS:
    void BtnInicializarClick();
    void BtnAceptarClick();
    void BtnCarpetaBasesDatosClick();
    void BtnCarpetaCopiaSegClick();
    void BtnModificarClaveClick();
    void BtnEliminarClaveClick();

private:
    // Construcción de las páginas.
    QWidget *CrearPaginaGeneral();
    QWidget *CrearPaginaCopias();
    QWidget *CrearGrupoHistorial(QWidget *pagina);
    QWidget *CrearPaginaApuntes();
    QWidget *CrearPaginaTraspasos();
    QWidget *CrearPaginaPeriodicos();
    QWidget *CrearPaginaMoneda();
    QWidget *CrearPaginaInformes();
    tComboBusqueda *CrearBusqueda(QWidget *padre, const char *nombre, const char *nombreBorrar,
                                  const QString &pistaBorrar, QWidget **fila);

    // Carga de las listas y de los controles.
    void AbrirTablasBusqueda();
    void CargarBusquedas();
    void CargarControles();
    void CargarMoneda();

    // Reacciones de los controles.
    void LuClaseChange();
    void ActualizarFrecuencia();
    void ActivarMonedaAlternativa(bool activar);
    void MostrarFactor(double factor, bool siempre);

    // Pasos de "Aceptar".
    bool ComprobarDatos();
    bool MoverCarpetaDatos(const QString &nueva);
    bool AbrirOtraCarpeta(const QString &nueva, tBloqueoCarpeta &bloqueo);
    bool GuardarOpciones();
    void Rechazar(int pagina, QWidget *foco, const QString &texto, int tipo, const QString &titulo = QString());

    QString TextoMemo(const QPlainTextEdit *memo) const;
    QString CarpetaDatosElegida() const;
    void OlvidarClaveNueva();

    QTabWidget *m_pcOpciones = nullptr;
    QPushButton *m_btnInicializar = nullptr;
    QPushButton *m_btnAceptar = nullptr;
    QPushButton *m_btnCancelar = nullptr;

    // General
    QCheckBox *m_checkPresentarBotones = nullptr;
    QCheckBox *m_checkRecordarConfigVentanas = nullptr;
    QCheckBox *m_checkReordenacionBd = nullptr;
    QCheckBox *m_checkFiltroFechaAnio = nullptr;
    QCheckBox *m_checkArrancarIconizado = nullptr;
    QPlainTextEdit *m_memoCarpetaDatos = nullptr;
    QToolButton *m_btnCarpetaBasesDatos = nullptr;
    QPushButton *m_btnModificarClave = nullptr;
    QPushButton *m_btnEliminarClave = nullptr;

    // Copias de seguridad
    QPlainTextEdit *m_memoCarpetaCopias = nullptr;
    QToolButton *m_btnCarpetaCopiaSeg = nullptr;
    QCheckBox *m_checkFechaCopiaSeg = nullptr;
    QCheckBox *m_checkAvisoCopiaSeg = nullptr;
    QCheckBox *m_checkCifrarCopias = nullptr;
    QLineEdit *m_editDiasAvisoCopiaseg = nullptr;

    // Apuntes
    tComboBusqueda *m_luTipoOperacion = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuenta = nullptr;
    tComboBusqueda *m_luClase = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    QToolButton *m_btnBorrarGrupo = nullptr;
    QCheckBox *m_checkFechaHoyApuntes = nullptr;
    QLineEdit *m_editHistorialAcciones = nullptr;
    QLineEdit *m_editHistorialDias = nullptr;
    QLineEdit *m_editPapeleraDias = nullptr;

    // Traspasos
    QCheckBox *m_checkFechaHoyTraspasos = nullptr;
    tComboBusqueda *m_luContaTraspasos = nullptr;
    tComboBusqueda *m_luCuentaEnvTraspasos = nullptr;
    tComboBusqueda *m_luCuentaRecTraspasos = nullptr;
    QLineEdit *m_editConceptoTraspasos = nullptr;
    QLineEdit *m_editDiasTraspasos = nullptr;

    // Periódicos
    QCheckBox *m_checkFechaHoyPeriodicos = nullptr;
    tComboBusqueda *m_luTipoPeriodoPeriodicos = nullptr;
    QLineEdit *m_editFrecuenciaPeriodicos = nullptr;
    QLabel *m_lblFrecuencia2 = nullptr;
    QLineEdit *m_editDiasTraspasosPeriodicos = nullptr;

    // Moneda
    QGroupBox *m_grupoMonedaPpal = nullptr;
    QLineEdit *m_editIdentMonedaPpal = nullptr;
    QCheckBox *m_checkPresentarMonedaAlt = nullptr;
    QGroupBox *m_grupoMonedaAlt = nullptr;
    QLineEdit *m_editIdentMonedaAlt = nullptr;
    QComboBox *m_cbDecimalesMonedaAlt = nullptr;
    QLineEdit *m_editFactorConversion = nullptr;

    // Informes
    QList<QCheckBox *> m_checksNotas;

    // Tablas de las listas que el diálogo abrió (se cierran al destruirlo) y
    // la consulta de los grupos de la clase elegida.
    QList<tTabla *> m_tablasAbiertas;
    QList<tTabla *> m_tablasYaAbiertas; // se vuelven a abrir si un traslado de datos las cerró
    std::unique_ptr<tConsulta> m_qryGrupos;

    // Clave nueva pendiente: solo vive hasta "Aceptar" o hasta cerrar el diálogo.
    QString m_claveNueva;
    bool m_claveCambiada = false;
};

} // namespace velquin
