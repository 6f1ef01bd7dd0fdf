#pragma once
// Editor de un apunte en uno de los cuatro modos de ModoApunte: añadir (con
// los filtros del diario o, sin ellos, los valores de las opciones), copiar el
// apunte actual, editarlo o eliminarlo. Los controles se enlazan con el búfer
// de TblEdApuntes; al aceptar, el cambio lo graba el servicio de apuntes con
// todos sus recálculos en una sola transacción, y ante cualquier fallo se
// deshace entera y la ventana sigue abierta con lo escrito.
#include <QPointer>

#include "core/comun/Dinero.h"
#include "gui/apuntes/ModoApunte.h"
#include "gui/catalogos/tFormEdCatalogo.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace velquin {

class TFormApuntes;
class tTabla;
struct tApunte;
class tBotonCalculadora;
class tBotonFecha;
class tComboBusqueda;
class tConsulta;

// Importe de la caja, escrito en moneda alternativa, pasado a moneda principal
// (con sus decimales). Sin moneda alternativa configurada lo avisa; false si no
// hay nada que convertir.
bool ConvertirAMonedaPrincipal(QLineEdit *caja, Dinero *resultado);
// Acción "AccConvertirMonedaPpal" (Ctrl+I) de los editores de importes, añadida a la ventana.
QAction *CrearAccionConvertirMoneda(QWidget *ventana);
// Botón plano "BtnConvertirMonedaPpal" de esa acción, junto a la caja del importe.
QToolButton *CrearBotonConvertirMoneda(QWidget *padre, QAction *accion);

// La tabla de un editor de apuntes ve solo el apunte dado (ninguno con 0): así
// no lee la lista de todos los apuntes. Al cerrar se suelta sin avisar a nadie;
// la lista se vuelve a leer cuando alguien la pida.
void LimitarTablaEditor(tTabla &tabla, qint64 id);
void SoltarTablaEditor(tTabla &tabla);

class TFormEdApuntes : public tFormEdCatalogo {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3240;

    // El diario da los filtros de partida, el apunte actual y recibe las marcas
    // de clases y grupos cambiados; puede faltar (se usan solo las opciones).
    TFormEdApuntes(TFormApuntes *diario, ModoApunte modo, QWidget *padre = nullptr);
    ~TFormEdApuntes() override;

    tComboBusqueda *LuTipoOperacion() const { return m_luTipoOperacion; }
    tComboBusqueda *LuClase() const { return m_luClase; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }
    tComboBusqueda *LuConta() const { return m_luConta; }
    tComboBusqueda *LuCuenta() const { return m_luCuenta; }
    QLineEdit *EditFecha() const { return m_editFecha; }
    QLineEdit *EditImporte() const { return m_editImporte; }
    QLineEdit *EditConcepto() const { return m_editConcepto; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }
    tBotonFecha *BtnFecha() const { return m_btnFecha; }
    tBotonCalculadora *BtnCalculadora() const { return m_btnCalculadora; }
    QToolButton *BtnEdClases() const { return m_btnEdClases; }
    QToolButton *BtnEdGrupos() const { return m_btnEdGrupos; }
    QToolButton *BtnConvertirMonedaPpal() const { return m_btnConvertir; }
    QAction *Accion(const QString &nombre) const;
    ModoApunte ModoDeApunte() const { return m_modoApunte; }
    // Tras exec(): IdRegistro del apunte grabado (el nuevo, el copiado o el
    // editado); 0 si no se aceptó o se eliminó.
    qint64 IdApunte() const { return Aceptada() && m_modoApunte != ModoApunte::Eliminar ? m_idActual : 0; }

public Q_SLOTS:
    void LuClaseClick();
    void AccEditarClasesExecute();
    void AccEditarGruposExecute();
    void AccConvertirMonedaPpalExecute();

protected:
    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;
    void TrasFallo(ModoEdicion modo) override;
    void AlCerrar(bool aceptada) override;

private:
    void CargarGrupos(qint64 clase);
    tApunte ApunteEscrito() const;
    // Preguntas de un apunte de traspaso: la pareja cambia o se borra con él; uno sin
    // pareja (grabado antes de anotarlas) cambia solo. false: el usuario no sigue.
    bool ConfirmarCambioTraspaso();
    bool ConfirmarEliminarApunte();
    qint64 ClaveOpciones(qint64 filtro, qint32 porDefecto) const;

    QPointer<TFormApuntes> m_diario;
    tConsulta *m_qryGrupos = nullptr;
    tComboBusqueda *m_luTipoOperacion = nullptr;
    tComboBusqueda *m_luClase = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuenta = nullptr;
    QLineEdit *m_editFecha = nullptr;
    QLineEdit *m_editImporte = nullptr;
    QLineEdit *m_editConcepto = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;
    tBotonFecha *m_btnFecha = nullptr;
    tBotonCalculadora *m_btnCalculadora = nullptr;
    QToolButton *m_btnEdClases = nullptr;
    QToolButton *m_btnEdGrupos = nullptr;
    QToolButton *m_btnConvertir = nullptr;

    ModoApunte m_modoApunte;
    qint64 m_idActual = 0;    // apunte del diario al abrir; el grabado tras aceptar
    qint64 m_claseRecordada = -1;
    qint64 m_id = 0;          // apunte editado o eliminado
    bool m_conciliado = false; // el de un apunte editado se conserva
    bool m_separarTraspaso = false; // el cambio saca el apunte de su traspaso
};

} // namespace velquin
