#pragma once
// Ventanas pequeñas del programa: presentación al arrancar, "Acerca de" y el
// aviso sobre la moneda principal.
#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace velquin {

// Presentación mientras se carga el programa.
class TFormIntro : public QWidget {
    Q_OBJECT
public:
    explicit TFormIntro(QWidget *padre = nullptr);
    // Al destruirse avisa a la ventana principal para que vuelva a mezclar el menú de apuntes.
    ~TFormIntro() override;
    static void FijarAvisoAlCerrar(std::function<void()> aviso);
};

class TFormAcercade : public QDialog {
    Q_OBJECT
public:
    explicit TFormAcercade(QWidget *padre = nullptr);
};

class TFormAvisoMoneda : public QDialog {
    Q_OBJECT
public:
    // presentarAlArrancar: valor actual de la opción; el resultado se lee con PresentarAlArrancar().
    TFormAvisoMoneda(const QString &simboloSistema, bool presentarAlArrancar, QWidget *padre = nullptr);
    bool PresentarAlArrancar() const { return m_presentar; }
    QCheckBox *CheckNoVolver() const { return m_checkNoVolver; }

private:
    QCheckBox *m_checkNoVolver;
    bool m_presentar;
};

// Portada: fondo dibujado con el nombre del programa.
class tPortada : public QWidget {
    Q_OBJECT
public:
    explicit tPortada(QWidget *padre = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

} // namespace velquin
