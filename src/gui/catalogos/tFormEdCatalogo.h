#pragma once
// Base de las ventanas de edición de un catálogo: un registro de la tabla
// compartida en el modo que se le da al crearla (añadir, editar, eliminar;
// el editor de apuntes también copia), con los colores de cada modo, el botón Aceptar activo solo con
// los campos obligatorios llenos y el marco de Aceptar: el foco pasa primero al
// botón (el campo pendiente se comprueba), una transacción por cambio y, ante
// cualquier fallo, se deshace, se informa y la ventana sigue abierta con lo
// escrito.
//
// Una ventana concreta crea sus controles con Caja()/Memo() en PnlDatos1() y
// PnlDatos2(), llama a Terminar() y hace su trabajo en Trabajo(); las preguntas
// y comprobaciones previas van en AntesDeAceptar().
#include <QList>
#include <QPointer>
#include <QString>

#include "core/catalogos/NombresCatalogo.h"
#include "core/catalogos/ServicioCatalogos.h"
#include "gui/comun/tFormBase.h"
#include "gui/catalogos/ModoEdicion.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velquin {

class tComboBusqueda;
class tEnlaceCampos;
class tTabla;

struct tDefEdicion {
    QString nombre;     // objectName de la ventana ("FormEdContas")
    QString anadir;     // títulos por modo ("Añadir Contabilidad", ...)
    QString editar;
    QString eliminar;
    QString copiar;     // solo las ventanas con modo de copia (apuntes)
    int ayuda = 0;
};

class tFormEdCatalogo : public tFormBase {
    Q_OBJECT
public:
    // `copia`: un alta que parte del registro actual (solo el editor de apuntes).
    tFormEdCatalogo(tTabla &tabla, const tDefEdicion &def, ModoEdicion modo, QWidget *padre = nullptr,
                    bool copia = false);
    ~tFormEdCatalogo() override;

    ModoEdicion Modo() const { return m_modo; }
    bool EsCopia() const { return m_copia; }
    // Tras exec(): true si el cambio se grabó (Aceptar terminó bien).
    bool Aceptada() const { return m_aceptada; }
    tTabla &Tabla() const { return m_tabla; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }
    QFrame *PnlDatos1() const { return m_pnlDatos1; }
    QFrame *PnlDatos2() const { return m_pnlDatos2; }

    // Textos de fallo al preparar y al guardar según el modo (la copia guarda como alta).
    static QString TextoErrorPreparar(ModoEdicion modo, bool copia = false);
    static QString TextoErrorGuardar(ModoEdicion modo);
    bool EsAlta() const { return m_modo == ModoEdicion::Anadir; }

    void done(int resultado) override;

public Q_SLOTS:
    void BtnAceptarClick();
    void Actualizar_Boton_Aceptar();

protected:
    // --- Construcción ---
    // Caja de texto enlazada con un campo, con su etiqueta (" *" si es obligatoria).
    QLineEdit *Caja(QFrame *panel, const char *nombre, const QString &etiqueta, const QString &campo, bool requerida,
                    int ancho = 0);
    QPlainTextEdit *Memo(QFrame *panel, const char *nombre, const QString &etiqueta, const QString &campo);
    // Lista de búsqueda obligatoria sin enlazar (la ventana escribe su clave al aceptar).
    void ListaObligatoria(QFrame *panel, tComboBusqueda *lista, const QString &etiqueta);
    // El siguiente control de Caja(), Memo() o ListaObligatoria() va en la fila dada
    // y en la columna de pares etiqueta-control `columna`, ocupando `pares` pares.
    void SiguienteEn(int fila, int columna, int pares = 1);
    // Banda de título de una sección del panel (ocupa toda la fila).
    QLabel *Banda(QFrame *panel, const QString &texto);
    // Crea el panel de estadísticas (siempre desactivado).
    QFrame *CrearPnlDatos2();
    // Rejilla de PnlDatos1, para las ventanas que colocan sus propios controles.
    QGridLayout *Rejilla1() const { return m_rejilla1; }
    // Caja o lista obligatoria creada por la ventana (Aceptar espera a que tenga valor).
    // Una caja con máscara de fecha cuenta como vacía mientras la fecha está en blanco.
    void Requerida(QLineEdit *caja);
    void Requerida(tComboBusqueda *lista);
    // Sustituye en su celda de la rejilla al control por una fila con él y los botones dados.
    QWidget *ConBotones(QWidget *control, const QList<QWidget *> &botones);
    // Al final del constructor de la ventana concreta.
    void Terminar();
    tEnlaceCampos *Enlace() const { return m_enlace; }

    // --- Comportamiento ---
    // Deja el registro pendiente para el modo (añade o edita); lanza si no puede.
    virtual void PrepararModo(ModoEdicion modo);
    // Control que recibe el foco al mostrarse en alta y edición (y tras un fallo al añadir).
    virtual QWidget *ControlInicial() const = 0;
    // Comprobaciones y preguntas antes de la transacción; false deja la ventana abierta.
    virtual bool AntesDeAceptar(ModoEdicion modo);
    // Trabajo del modo dentro de la transacción (cualquier fallo lanza).
    virtual void Trabajo(ModoEdicion modo) = 0;
    // Tras un fallo (ya informado y deshecho): a dónde va el foco.
    virtual void TrasFallo(ModoEdicion modo);
    // Al cerrarse la ventana, ya cancelado lo pendiente.
    virtual void AlCerrar(bool aceptada);

    // Graba lo escrito en la ventana por el servicio de su tabla y deja la tabla en
    // el registro grabado (tras una baja, en el siguiente). Dentro de Trabajo().
    void Grabar(tServicioFilas &servicio, ModoEdicion modo);
    // Lo mismo por el servicio de catálogos (una baja, con su cascada).
    void GrabarCatalogo(tTipoCatalogo catalogo, ModoEdicion modo);
    // Lo que se iría con el registro mostrado si se elimina.
    tDependientes Dependientes(tTipoCatalogo catalogo) const;
    // Primera confirmación de un borrado.
    static bool ConfirmarEliminar();
    // Comprueba que el nombre de la caja no lo tenga ya otra fila del catálogo con
    // las mismas letras (sin contar mayúsculas ni acentos). Si lo tiene, avisa,
    // devuelve el foco a la caja y da false; con `preguntar` (catálogos que admiten
    // nombres repetidos) pregunta en su lugar si se guarda igualmente.
    bool NombreSinRepetir(tCatalogoNombres catalogo, QLineEdit *caja, qint64 clase = 0, bool preguntar = false);

    void showEvent(QShowEvent *e) override;

private:
    void Preparar();
    void ColorearModo();
    void GuardarPendiente();
    bool RecuperarPendiente();

    tTabla &m_tabla;
    tDefEdicion m_def;
    tEnlaceCampos *m_enlace = nullptr;
    QFrame *m_pnlDatos = nullptr;
    QFrame *m_pnlDatos1 = nullptr;
    QFrame *m_pnlDatos2 = nullptr;
    QGridLayout *m_rejilla1 = nullptr;
    QGridLayout *m_rejilla2 = nullptr;
    QLabel *m_lblInfo = nullptr;
    QPushButton *m_btnAceptar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    struct tPosicion {
        int fila = -1, columna = 0, pares = 1;
    } m_siguiente;
    // Fila, columna y ancho (en columnas de la rejilla) del próximo par etiqueta-control.
    void Posicion(QGridLayout *rejilla, int &fila, int &columna, int &ancho);
    QList<QPointer<QLineEdit>> m_requeridas;
    QList<QPointer<tComboBusqueda>> m_listasRequeridas;
    ModoEdicion m_modo;
    bool m_copia = false;
    bool m_aceptada = false;
    bool m_preparada = false;
    bool m_errorAlPreparar = false;
    QList<QPair<QString, QVariant>> m_pendiente;
    qint64 m_idRegistro = 0; // registro editado o eliminado
};

} // namespace velquin
