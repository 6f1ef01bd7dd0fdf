#pragma once
// Búsqueda de un texto en las filas de la tabla de una ventana de consulta:
// en un campo o en todos, exacta o contenida, con o sin distinguir mayúsculas.
// Hay una sola ventana en el programa: recuerda los textos buscados y las
// opciones de una búsqueda a la siguiente.
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTableView;

namespace velquin {

class tConjuntoDatos;

class TFormBuscarTexto : public QDialog {
    Q_OBJECT
public:
    explicit TFormBuscarTexto(QWidget *padre = nullptr);
    ~TFormBuscarTexto() override;

    // Muestra la ventana y busca en la tabla; `repetir` repite la última búsqueda
    // desde la fila siguiente a la actual. Al volver, la tabla está en la fila
    // encontrada o donde estaba. Con la rejilla de quien llama, los campos se
    // nombran con los títulos de sus columnas y no se ofrecen los de columnas ocultas.
    void Buscar(tConjuntoDatos &tabla, bool repetir, const QTableView *rejilla = nullptr);
    // Deja la ventana lista para buscar en la tabla (lista de campos y título), sin mostrarla.
    void Preparar(tConjuntoDatos &tabla, bool repetir, const QTableView *rejilla = nullptr);
    // true cuando la caja del texto buscado tiene texto.
    bool HayTexto() const;
    bool Buscando() const { return m_buscando; }

    QComboBox *CbCampoBusqueda() const { return m_cbCampo; }
    QComboBox *CbTextoBuscado() const { return m_cbTexto; }
    QCheckBox *CheckExacta() const { return m_checkExacta; }
    QCheckBox *CheckMayusculas() const { return m_checkMayusculas; }
    QCheckBox *CheckPrimerRegistro() const { return m_checkPrimero; }
    QProgressBar *BarraProgreso() const { return m_barra; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

    // Milisegundos entre dos atenciones a los eventos de la ventana durante la búsqueda.
    static constexpr int kIntervaloEventos = 25;

public Q_SLOTS:
    void BtnAceptarClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void PrepararTabla(tConjuntoDatos &tabla, const QTableView *rejilla);

    QPointer<tConjuntoDatos> m_tabla;
    QStringList m_campos; // nombres de los campos de la lista (tras "En todos los campos")
    QStringList m_nombres; // lo que la lista muestra de cada uno
    bool m_repetir = false;
    bool m_buscando = false;
    bool m_cancelado = false;

    QComboBox *m_cbCampo;
    QComboBox *m_cbTexto;
    QCheckBox *m_checkExacta;
    QCheckBox *m_checkMayusculas;
    QCheckBox *m_checkPrimero;
    QProgressBar *m_barra;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
};

// La ventana de búsqueda del programa (se crea la primera vez que se pide).
TFormBuscarTexto *FormBuscarTexto();
// Cierra y libera la ventana de búsqueda si existe.
void LiberarFormBuscarTexto();

} // namespace velquin
