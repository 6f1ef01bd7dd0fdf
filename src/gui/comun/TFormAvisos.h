#pragma once
// Ventana de avisos: un mensaje con icono, título y uno o dos botones,
// dimensionada según su texto.
#include <QDialog>

#include "core/comun/Avisos.h"

class QLabel;
class QPushButton;
class QWidget;

namespace velquin {

class TFormAvisos : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnchoIcono = 38;
    static constexpr int kAltoPanelBotones = 41;
    static constexpr int kAnchoBoton = 75;
    static constexpr int kAltoBoton = 25;

    explicit TFormAvisos(QWidget *padre = nullptr);

    // Prepara textos, tamaños y posiciones para la petición dada.
    void Preparar(const PeticionAviso &peticion);
    // Suena (si el tipo lo pide), muestra la ventana modal y devuelve true con el primer botón.
    bool Ejecutar();
    // Lo mismo para una elección: el número del botón pulsado (Escape: el último).
    int Elegir();

    QLabel *LblMensaje() const { return m_lblMensaje; }
    QLabel *ImgAviso() const { return m_imgAviso; }
    QPushButton *BtnPrimero() const { return m_btnPrimero; }
    QPushButton *BtnSegundo() const { return m_btnSegundo; }
    QPushButton *BtnTercero() const { return m_btnTercero; }
    QWidget *PnlMensaje() const { return m_pnlMensaje; }

    // Color del panel de mensajes para todo el programa (inválido: el de diseño).
    static void FijarColorPanel(const QColor &color);
    // Icono de 38 × 38 de cada tipo de aviso.
    static QPixmap IconoTipo(int tipo);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *m_pnlMensaje;
    QWidget *m_pnlBotones;
    QLabel *m_lblMensaje;
    QLabel *m_imgAviso;
    QPushButton *m_btnPrimero;
    QPushButton *m_btnSegundo;
    QPushButton *m_btnTercero;
    int m_botonesEleccion = 0;
    int m_altoDiseno = 0;
    bool m_segundoPorDefecto = false;
    int m_tipo = AvisoError;
    bool m_escapeAcepta = false;
};

// Instala la ventana de avisos como presentador de MostrarAviso/PedirConfirmacion.
void InstalarVentanaAvisos();

} // namespace velquin
