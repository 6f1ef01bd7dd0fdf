#pragma once
// Ventana principal: menú, barra de botones, portada, página de apuntes,
// barra de estado, icono en la bandeja del sistema y secuencia de cierre.
#include <functional>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;

namespace velquin {

class TFormApuntes;
class tAccionesDeshacer;
class tTabla;
enum class tCatalogoDiario;

class TFormPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget *padre = nullptr);
    ~TFormPrincipal() override;

    // Acción por su nombre ("AccSalir", ...); nula si no existe.
    QAction *Accion(const QString &nombre) const;

    QToolBar *ToolBarPrincipal() const { return m_toolBar; }
    QStackedWidget *PcPrincipal() const { return m_pcPrincipal; }
    QWidget *TsPrograma() const { return m_tsPrograma; }
    QWidget *TsApuntes() const { return m_tsApuntes; }
    QLabel *PnlHint() const { return m_pnlHint; }
    QLabel *PnlFecha() const { return m_pnlFecha; }
    QLabel *PnlHora() const { return m_pnlHora; }
    QTimer *TimerIntro() const { return m_timerIntro; }
    QSystemTrayIcon *IconoBandeja() const { return m_bandeja; }

    // Arranque minimizado en la bandeja o ventana visible, según las opciones.
    void MostrarAlArrancar();
    // Muestra u oculta la barra de botones según las opciones.
    void AplicarBarraBotones();
    // Ventana de presentación que el primer tic del temporizador cierra.
    void FijarIntro(QWidget *intro);
    // Diario de apuntes de la página de apuntes (nulo hasta que se muestra por primera vez).
    TFormApuntes *FormApuntes() const;

Q_SIGNALS:
    // Han pasado al menos los días del recordatorio desde la última copia de seguridad.
    void CopiaPendiente(int dias);
    // El cierre se ha aceptado: las demás ventanas están cerradas y las opciones
    // guardadas; el programa debe terminar.
    void Terminado();

public Q_SLOTS:
    void AccProgramaExecute();
    // Página de apuntes: crea el diario la primera vez y mezcla su menú.
    void AccApuntesExecute();
    void AccAcercadeExecute();
    void AccUtilIconizarExecute();
    void AccRestaurarExecute();
    void AccAyudaContenidoExecute();
    void AccAyudaIndiceExecute();
    void AccAyudaPreguntasFrecuentesExecute();
    // Diálogo de opciones y lo que cambia en la ventana al aceptarlo.
    void AccOpcionesExecute();
    void TimerHoraTimer();
    void TimerIntroTimer();
    // Equivale al mensaje de volver a mezclar el menú de apuntes.
    void MezclarMenuApuntes();
    void AccUtilCalculadoraExecute();
    void AccReordenarBdExecute();
    // Copias de seguridad: realizar, recuperar (con lo que sigue a una restauración) y aviso al arrancar.
    void AccRealizarCopiaExecute();
    void AccRecuperarCopiaExecute();
    // La recuperación con un archivo ya elegido (velquin --restaurar ARCHIVO).
    void RecuperarCopiaDe(const QString &archivo);
    void AvisoCopiaPendiente(int dias);
    void AccCompactarBdExecute();
    void AccRepararBdExecute();
    // Vuelve a calcular la información de monedas de las calculadoras.
    void ActualizarMonedasCalculadora();
    // Catálogos.
    void AccContasExecute();
    void AccCuentasExecute();
    void AccClasesExecute();
    void AccGruposExecute();
    void AccFinancierosExecute();
    void AccAgendaExecute();
    // Historial de cambios.
    void AccHistorialExecute();
    void AccHistorialApunteExecute();
    void AccPapeleraExecute();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QAction *CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                         std::initializer_list<const char *> iconos = {});
    void CrearAcciones();
    void CrearAccionesMantenimiento();
    void SeguimientoMantenimiento(bool hecho);
    void DespuesDeRecuperar();
    void CrearAccionesCatalogos();
    void CrearAccionesHistorial();
    void DespuesDeCatalogo(tTabla &tabla, const QString &campo, bool clasesOGrupos, tCatalogoDiario catalogo,
                           const QString &nombreFiltro);
    QString NombreFiltroDiario(tCatalogoDiario catalogo) const;
    void CrearMenus();
    void CrearBarraBotones();
    void CrearCuerpo();
    void CrearBandeja();
    void AplicarGeometria();
    void GuardarGeometria();
    bool ConfirmarCierre();
    void EjecutarAsociado(const QString &extension);
    void EjecutarCalculadoraEscritorio();

    QToolBar *m_toolBar = nullptr;
    QStackedWidget *m_pcPrincipal = nullptr;
    QWidget *m_tsPrograma = nullptr;
    QWidget *m_tsApuntes = nullptr;
    QLabel *m_pnlHint = nullptr;
    QLabel *m_pnlFecha = nullptr;
    QLabel *m_pnlHora = nullptr;
    QToolButton *m_btnIconizar = nullptr;
    QTimer *m_timerHora = nullptr;
    QTimer *m_timerIntro = nullptr;
    QSystemTrayIcon *m_bandeja = nullptr;
    QMenu *m_popupBandeja = nullptr;
    bool m_cerrando = false;
    QPointer<QWidget> m_intro;
    QPointer<TFormApuntes> m_apuntes;
    tAccionesDeshacer *m_deshacer = nullptr;
};

} // namespace velquin
