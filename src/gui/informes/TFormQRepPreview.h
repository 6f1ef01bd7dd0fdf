#pragma once
// Vista previa de los informes, a pantalla completa: enseña la primera página
// mientras se preparan las demás, pasa de página, amplía y reduce, se desplaza
// con el ratón o el teclado, imprime (o escribe un PDF si no hay impresora),
// guarda el informe preparado (".qrp"), en PDF o las filas en CSV, y carga un
// informe guardado.
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QPoint>

#include "gui/comun/tFormBase.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace velquin {

class tDefinicionInforme;
class tDocumentoInforme;
class tHojaInforme;
class tProductorInforme;

class TFormQRepPreview : public tFormBase {
    Q_OBJECT
public:
    explicit TFormQRepPreview(QWidget *padre = nullptr);
    ~TFormQRepPreview() override;

    // Punto de entrada de todos los listados: prepara el informe en la vista previa
    // y vuelve cuando la ventana se ha cerrado. Después avisa a la ventana principal
    // (menú de apuntes) y vuelve a la carpeta del programa.
    static void Previsualizar(tDefinicionInforme &definicion, bool imprimir = true, bool guardar = true,
                              QWidget *padre = nullptr);
    // Lo que se hace tras cada vista previa (lo fija la ventana principal).
    static void FijarAvisoAlCerrar(std::function<void()> aviso);

    // Empieza a preparar el informe y muestra la ventana (sin esperar a que se cierre).
    void Iniciar(tDefinicionInforme &definicion, bool imprimir, bool guardar);
    // Lo mismo sin mostrarla (la muestra quien la ejecuta como modal).
    void Preparar(tDefinicionInforme &definicion, bool imprimir, bool guardar);

    std::shared_ptr<tDocumentoInforme> Documento() const { return m_documento; }
    int PaginaActual() const { return m_pagina; }
    int NumPaginas() const;
    int Zoom() const { return m_zoom; }
    bool Generando() const;
    bool Imprimiendo() const { return m_imprimiendo; }
    QString TituloInforme() const { return m_titulo; }
    QScrollArea *QRPreview() const { return m_vista; }
    QMenu *PpMenu() const { return m_menu; }

    // Carga un fichero ".qrp" como si se hubiera elegido en el diálogo.
    void CargarFichero(const QString &ruta);

public Q_SLOTS:
    void sbFirstPageClick();
    void sbPreviousPageClick();
    void sbNextPageClick();
    void sbLastPageClick();
    void ZoomToWidthClick();
    void ZoomTo100Click();
    void ZoomToFitClick();
    void BtnZoomOutClick();
    void BtnZoomInClick();
    void BtnPrintClick();
    void BtnPrintSetupClick();
    void BtnSaveClick();
    void BtnLoadClick();
    // Esc y el cierre: solo cuando el informe está hecho y no se imprime.
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    enum Modo { SinModo, AjustarAncho, Tamano100, HojaEntera };

    void CrearControles();
    QToolButton *Boton(const char *nombre, const QString &pista, std::initializer_list<const char *> iconos);
    void ProducirTramo();
    void PaginaDisponible();
    void PrimeraPagina();
    void InformeCompleto();
    void ActualizarTitulo();
    void ActualizarEtiquetaPagina();
    void IrAPagina(int pagina);
    void PaginaEscrita(const QString &texto);
    void FijarModo(Modo modo);
    void AplicarModo();
    void CambiarZoom(int zoom, bool soltarModos);
    void Desplazar(int dx, int dy);
    void Imprimir(bool conDialogo);
    void HabilitarSegunEstado();
    bool PuedeCerrar() const;
    void AjustarBotonCerrar();
    void FocoEnCerrar();

    // Controles con los nombres de la ventana.
    QLabel *m_label1 = nullptr;
    QLineEdit *m_sePage = nullptr;
    QToolButton *m_sbFirstPage = nullptr;
    QToolButton *m_sbPreviousPage = nullptr;
    QToolButton *m_sbNextPage = nullptr;
    QToolButton *m_sbLastPage = nullptr;
    QToolButton *m_zoomToWidth = nullptr;
    QToolButton *m_zoomTo100 = nullptr;
    QToolButton *m_zoomToFit = nullptr;
    QToolButton *m_btnZoomOut = nullptr;
    QToolButton *m_btnZoomIn = nullptr;
    QToolButton *m_btnPrintSetup = nullptr;
    QToolButton *m_btnPrint = nullptr;
    QToolButton *m_btnSave = nullptr;
    QToolButton *m_btnLoad = nullptr;
    QLabel *m_panelNumPag = nullptr;
    QPushButton *m_btnCerrar = nullptr;
    QScrollArea *m_vista = nullptr;
    tHojaInforme *m_hoja = nullptr;
    QMenu *m_menu = nullptr;

    tDefinicionInforme *m_definicion = nullptr;
    std::unique_ptr<tProductorInforme> m_productor;
    std::shared_ptr<tDocumentoInforme> m_documento;
    QTimer *m_temporizador = nullptr;
    QString m_titulo;
    bool m_imprimir = true;
    bool m_guardar = true;
    bool m_primeraHecha = false;
    bool m_completo = false;
    bool m_imprimiendo = false;
    int m_pagina = 0;
    int m_zoom = 100;
    Modo m_modo = AjustarAncho;
    bool m_arrastrando = false;
    QPoint m_puntoArrastre;
    QPoint m_posicionArrastre;
};

} // namespace velquin
