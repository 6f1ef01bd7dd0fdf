#pragma once
// Diario de apuntes: la ventana central del programa, sin marco propio, dentro
// de la página de apuntes de la ventana principal. Muestra los apuntes que
// pasan sus filtros (tipo de operación, contabilidad, cuenta, clase, grupo,
// fechas y traspasos ocultos) en orden de fecha, las sumas de ingresos y gastos
// de lo listado, el saldo acumulado de una cuenta y el panel de información del
// apunte actual; desde aquí se añaden, copian, editan y eliminan apuntes, se
// hacen traspasos y se imprimen los listados de lo que se ve. Su menú
// "Apu&ntes" lo mezcla la ventana principal con el suyo.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/apuntes/FiltroApuntes.h"
#include "gui/apuntes/ModoApunte.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;

namespace velquin {

class tComboBusqueda;
class tComboUpDn;
class tConsulta;
class tEnlaceCampos;
class tModeloTabla;
class tNavegadorDatos;
class tRejillaDatos;
class tTabla;

// Catálogos cuyos filtros la ventana principal vuelve a buscar por nombre.
enum class tCatalogoDiario { Contas, Cuentas, Clases, Grupos };

// Cada parte del filtro del diario que tiene su acción de quitar.
enum class tParteFiltro { TipoOperacion, Conta, Cuenta, Clase, Grupo, Fecha };

class TFormApuntes : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3220;
    static constexpr int kAyudaBusqueda = 3340;

    explicit TFormApuntes(QWidget *padre = nullptr);
    ~TFormApuntes() override;

    tTabla &Tabla() const;
    QAction *Accion(const QString &nombre) const;
    // Menú "Apu&ntes" que la ventana principal mezcla con el suyo.
    QMenu *MenApuntes() const { return m_menApuntes; }
    QMenu *PopMenu() const { return m_popMenu; }

    tRejillaDatos *DBGrid() const { return m_grid; }
    tModeloTabla *Modelo() const;
    QLabel *PnlNumRegistros() const { return m_pnlNumRegistros; }
    QLabel *PnlFechaIni() const { return m_pnlFechaIni; }
    QLabel *PnlFechaFin() const { return m_pnlFechaFin; }
    tComboBusqueda *LuTipoOperacion() const { return m_luTipoOperacion; }
    tComboBusqueda *LuConta() const { return m_luConta; }
    tComboBusqueda *LuCuenta() const { return m_luCuenta; }
    tComboBusqueda *LuClase() const { return m_luClase; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }
    // Botón arriba/abajo de una lista de filtro ("UpDnConta"...).
    tComboUpDn *UpDn(const QString &nombre) const;
    QToolButton *BtnFiltroTraspasos() const { return m_btnFiltroTraspasos; }
    QToolButton *BtnPresentarFiltros() const { return m_btnPresentarFiltros; }
    QToolButton *BtnPresentarInfo() const { return m_btnPresentarInfo; }
    QToolButton *BtnPresentarSaldos() const { return m_btnPresentarSaldos; }
    QFrame *PnlBarrasFiltros() const { return m_pnlBarrasFiltros; }
    QFrame *PnlSumas() const { return m_pnlSumas; }
    QLabel *PnlEntradas() const { return m_pnlEntradas; }
    QLabel *PnlSalidas() const { return m_pnlSalidas; }
    QLabel *PnlDiferencia() const { return m_pnlDiferencia; }
    QLabel *PnlEntradasAlt() const { return m_pnlEntradasAlt; }
    QLabel *PnlSalidasAlt() const { return m_pnlSalidasAlt; }
    QLabel *PnlDiferenciaAlt() const { return m_pnlDiferenciaAlt; }
    QLabel *PnlSaldoConciliado() const { return m_pnlSaldoConciliado; }
    QFrame *PnlInfo() const { return m_pnlInfo; }
    QSplitter *Splitter() const { return m_splitter; }
    QLineEdit *EditCuenta() const { return m_editCuenta; }
    QLineEdit *EditConta() const { return m_editConta; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }

    // El filtro del diario: lo escriben las listas y las fechas y de él salen
    // el texto del filtro y qué acciones de quitar están activas.
    const tFiltroApuntes &Filtro() const { return m_filtro; }
    // true cuando hay algún filtro puesto (o los traspasos ocultos).
    bool FiltroActivo() const;
    // Las columnas de saldo están a la vista (botón pulsado y una cuenta elegida).
    bool SaldosVisibles() const;

    // Marcas que deja el editor de apuntes al cambiar clases o grupos.
    bool ClasesModificadas = false;
    bool GruposModificados = false;

    // --- Lo que pide la ventana principal ---
    // Al pasar a la página de apuntes: listas al día, filtros y sumas, y el último apunte.
    void MostrarPagina();
    // Nombre que muestra el filtro de un catálogo (vacío si no hay filtro).
    QString NombreFiltro(tCatalogoDiario catalogo) const;
    // Tras cerrarse la ventana de un catálogo: el filtro se busca por el nombre
    // que tenía antes; si ya no existe, se quita. Después se aplican los filtros.
    void ReencontrarFiltro(tCatalogoDiario catalogo, const QString &nombre);
    // Tras el mantenimiento: listas de nuevo y sin filtros.
    void RehacerListasYQuitarFiltros();
    // Tras aceptar las opciones: columnas y sumas de la moneda alternativa.
    void AplicarOpciones();
    // Guarda en las opciones el alto del panel de información y los anchos de columnas.
    void GuardarDisposicion();
    // Clave del filtro de contabilidad (-1 sin filtro).
    qint64 ContaFiltro() const;

public Q_SLOTS:
    void Aplicar_Filtros();
    void Actualizar_Sumas();
    void LuClaseClick();
    void Revisar_Catalogos();

    void AccAnadirExecute();
    void AccEliminarExecute();
    void AccEditarExecute();
    void AccCopiarExecute();
    void AccRealizarTraspasoExecute();
    void AccPeriodicosExecute();
    void AccImportarExecute();
    void AccConciliarExecute();
    void AccImprimirExecute();
    void AccGraficosExecute();
    void AccBuscarExecute();
    void AccRepBuscarExecute();
    void AccFiltrarFechaExecute();
    void AccFiltrarAnioActualExecute();
    // Las seis acciones "Quitar el filtro por ...": quitar la clase quita también el grupo.
    void QuitarFiltro(tParteFiltro parte);
    void AccQuitarFiltroTodosExecute();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QAction *CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                         std::initializer_list<const char *> iconos, bool marcable = false);
    void CrearAcciones();
    QWidget *CrearBarraFiltroFecha();
    QWidget *CrearBarraHerramientas();
    QFrame *CrearBarrasFiltros();
    QFrame *CrearPnlDatos();
    QFrame *CrearPnlInfo();
    void CrearMenus();

    void CargarListas();
    void CargarListaGrupos();
    void ColumnasMoneda();
    void ColumnasSaldo();
    void ActualizarSaldoConciliado(const QString &formato);
    void PresentarSaldosSegunCuenta();
    void DesactivarGrupo();
    tComboBusqueda *Lista(tParteFiltro parte) const;
    bool Puesta(tParteFiltro parte) const;
    // El filtro toma lo que muestra la lista (el grupo, solo con una clase).
    void TomarLista(tParteFiltro parte);
    void TomarListas();
    // Elige en la lista desde el programa; una clave que no está la deja vacía.
    void FijarLista(tParteFiltro parte, qint64 clave);
    // Las acciones de quitar, la de todos y la de saldos, según el filtro.
    void ActualizarAcciones();
    void ElegirFiltro(tParteFiltro parte);
    void LuCuentaClick();
    bool ElegirEnListaAbierta();
    void EjecutarEditor(ModoApunte modo);
    void Buscar(bool repetir);
    void PonerFechas(const QDate &inicio, const QDate &fin);
    void RestaurarDisposicion();
    QColor ColorCelda(int fila, const QString &campo) const;

    QPointer<QWidget> m_foco;
    tRejillaDatos *m_grid = nullptr;
    tNavegadorDatos *m_navegador = nullptr;
    tEnlaceCampos *m_enlaceInfo = nullptr;
    tConsulta *m_qryClases = nullptr;
    tConsulta *m_qryGrupos = nullptr;

    QMenu *m_menApuntes = nullptr;
    QMenu *m_popMenu = nullptr;
    QLabel *m_pnlNumRegistros = nullptr;
    QLabel *m_pnlFechaIni = nullptr;
    QLabel *m_pnlFechaFin = nullptr;
    tComboBusqueda *m_luTipoOperacion = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuenta = nullptr;
    tComboBusqueda *m_luClase = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    QToolButton *m_btnFiltroTraspasos = nullptr;
    QToolButton *m_btnPresentarFiltros = nullptr;
    QToolButton *m_btnPresentarInfo = nullptr;
    QToolButton *m_btnPresentarSaldos = nullptr;
    QFrame *m_pnlBarrasFiltros = nullptr;
    QFrame *m_pnlDatos = nullptr;
    QFrame *m_pnlSumas = nullptr;
    QLabel *m_pnlEntradas = nullptr;
    QLabel *m_pnlSalidas = nullptr;
    QLabel *m_pnlDiferencia = nullptr;
    QLabel *m_pnlEntradasAlt = nullptr;
    QLabel *m_pnlSalidasAlt = nullptr;
    QLabel *m_pnlDiferenciaAlt = nullptr;
    QList<QWidget *> m_filaAlternativa;
    QLabel *m_lblSaldoConciliado = nullptr;
    QLabel *m_pnlSaldoConciliado = nullptr;
    QFrame *m_pnlInfo = nullptr;
    QSplitter *m_splitter = nullptr;
    QLineEdit *m_editCuenta = nullptr;
    QLineEdit *m_editConta = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;

    QComboBox *m_cbEstado = nullptr;
    tFiltroApuntes m_filtro;
    int m_altoInfoGuardado = 0;
    bool m_mostrada = false;
};

} // namespace velquin
