#pragma once
// Base de las ventanas de consulta de un catálogo (contabilidades, cuentas,
// clases, grupos y, más adelante, agenda y periódicos): rejilla sobre una tabla
// compartida, barra con el número de registros, navegador y botones de las
// acciones, menú de la ventana y emergente, panel de notas con su divisor y la
// disposición guardada en las opciones. Cada alta, cambio o baja abre la
// ventana de edición del catálogo (tFormEdCatalogo) en el modo que toca.
//
// Una ventana concreta da sus textos y columnas en un tDefCatalogo, crea su
// ventana de edición en CrearEditor() y, si hace falta, añade comprobaciones en
// PermitirEditar()/PermitirEliminar() o controles a ToolBar1().
#include <functional>
#include <memory>
#include <QDialog>
#include <QList>
#include <QString>

#include "core/opciones/Opciones.h"
#include "core/informes/ListadosCatalogos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/catalogos/ModoEdicion.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

namespace velquin {

class tComboBusqueda;
class tEnlaceCampos;
class tFormEdCatalogo;
class tModeloTabla;
class tTabla;

struct tColumnaCatalogo {
    QString campo;
    QString titulo; // vacío: la etiqueta del campo
    int ancho = 120;
};

// Textos y ajustes de una ventana de consulta.
struct tDefCatalogo {
    QString sufijo;           // "Contas": ToolBarContas1, PnlInfoContas, MenuContas...
    QString rotulo;           // texto del panel de título (" Contabilidades")
    QString menu;             // elemento del menú de la ventana ("&Contabilidades")
    QString anadir;           // textos de las acciones
    QString eliminar;
    QString editar;
    QString buscar;
    QString imprimir;         // acción de imprimir el listado (vacía: sin listado)
    tListadoCatalogo listado = tListadoCatalogo::Contas;
    QString tituloEditar;     // títulos de los avisos ("Editar Contabilidad")
    QString tituloEliminar;
    int ayuda = 0;            // contexto de ayuda de la ventana
    int ayudaBusqueda = 0;    // contexto de ayuda de la búsqueda
    std::function<tBloqueVentana()> bloque; // disposición guardada en las opciones
    QList<tColumnaCatalogo> columnas;
    QString campoNotas = QStringLiteral("mNotas");
    QString pistaRejilla;     // texto de la barra de estado sobre la rejilla
    QString pistaNotas;
    // Campos del registro actual que el panel de información muestra junto a las
    // notas, en columnas de tres (título, campo; el ancho no se usa).
    QList<tColumnaCatalogo> camposInfo;
    int altoMinimoInfo = 75;  // alto mínimo del panel de información
};

class tFormCatalogo : public QDialog {
    Q_OBJECT
public:
    tFormCatalogo(tTabla &tabla, const tDefCatalogo &def, QWidget *padre = nullptr);
    ~tFormCatalogo() override;

    tTabla &Tabla() const { return m_tabla; }
    const tDefCatalogo &Definicion() const { return m_def; }
    tRejillaDatos *DBGrid() const { return m_grid; }
    tModeloTabla *Modelo() const { return m_modelo; }
    QLabel *PnlNumRegistros() const { return m_pnlNumRegistros; }
    QToolBar *ToolBar1() const { return m_toolBar1; }
    QToolBar *ToolBar2() const { return m_toolBar2; }
    QFrame *PnlInfo() const { return m_pnlInfo; }
    QSplitter *Splitter() const { return m_splitter; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }
    QMenu *MenuVentana() const { return m_menu; }
    QMenu *PopMenu() const { return m_popMenu; }
    QAction *Accion(const QString &nombre) const;

    // Escribe el número de registros de la tabla en su panel.
    virtual void ActualizarNumRegistros();
    // Celdas con importes negativos que se pintan en rojo (salvo en la fila elegida).
    virtual bool CeldaNegativa(int fila, const QString &campo) const;

public Q_SLOTS:
    void AccAnadirExecute();
    void AccEditarExecute();
    void AccEliminarExecute();
    virtual void AccImprimirExecute();
    void AccBuscarExecute();
    void AccRepBuscarExecute();

protected:
    // Ventana de edición del catálogo en el modo dado.
    virtual std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) = 0;
    // Comprobaciones propias antes de editar o eliminar (la tabla no está vacía).
    virtual bool PermitirEditar() { return true; }
    virtual bool PermitirEliminar() { return true; }
    // Tras cerrarse la ventana de edición, aceptada o no.
    virtual void DespuesDeEditar() {}

    // Acción con su nombre, texto, atajo e icono, colocada en los menús y la barra.
    QAction *CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                         std::initializer_list<const char *> iconos);
    // Filtro por una lista en la primera barra, tras el número de registros:
    // etiqueta, lista `Lu<nombre>` con sus flechas `UpDn<nombre>` y el botón de `quitar`.
    tComboBusqueda *CrearFiltroLista(const QString &nombre, const QString &etiqueta, const QString &pista,
                                     QAction *quitar);
    // Pone la acción en los dos menús y en la barra, justo antes de Salir.
    void AnadirAntesDeSalir(QAction *accion, bool enBarra);
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

public:
    void done(int resultado) override;

private:
    void CrearAcciones();
    void CrearBarras();
    void CrearCuerpo();
    void CrearMenuEdicion();
    void CrearMenus();
    void EjecutarEditor(ModoEdicion modo);
    void Buscar(bool repetir);
    void RestaurarDisposicion();
    void Centrar();
    void AjustarAnchoAColumnas();
    void GuardarDisposicion();

    tTabla &m_tabla;
    tDefCatalogo m_def;
    tModeloTabla *m_modelo = nullptr;
    tEnlaceCampos *m_enlaceNotas = nullptr;
    tRejillaDatos *m_grid = nullptr;
    QLabel *m_pnlNumRegistros = nullptr;
    QToolBar *m_toolBar1 = nullptr;
    QToolBar *m_toolBar2 = nullptr;
    QFrame *m_pnlGrid = nullptr;
    QFrame *m_pnlInfo = nullptr;
    QSplitter *m_splitter = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_popMenu = nullptr;
    tNavegadorDatos *m_navegador = nullptr;
    bool m_mostrada = false;
    bool m_anchoPorColumnas = false; // sin disposición guardada: ancho según las columnas
    int m_altoInfoGuardado = 0;
};

} // namespace velquin
