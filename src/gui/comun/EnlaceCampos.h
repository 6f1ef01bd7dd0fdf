#pragma once
// Enlace de controles de edición con los campos del registro actual de una
// tabla: el control muestra el campo (o el búfer mientras se edita) y lo que
// se escribe en él va al búfer, con las comprobaciones de números y fechas.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velquin {

class tComboBusqueda;
class tTabla;

class tEnlaceCampos : public QObject {
    Q_OBJECT
public:
    explicit tEnlaceCampos(tTabla &tabla, QObject *padre = nullptr);

    // Textos, enteros, importes y fechas. Las fechas llevan la máscara de fecha y
    // no admiten quedar en blanco; los números se comprueban al salir del control.
    void Enlazar(QLineEdit *caja, const QString &campo);
    void Enlazar(QPlainTextEdit *memo, const QString &campo);
    void Enlazar(QCheckBox *casilla, const QString &campo);
    void Enlazar(tComboBusqueda *lista, const QString &campo);

    // Vuelve a mostrar todos los controles desde el registro actual.
    void Mostrar();
    tTabla &Tabla() const { return m_tabla; }

private:
    struct Enlace {
        QPointer<QWidget> control;
        QString campo;
    };
    void MostrarCampo(const QString &campo);
    void MostrarEn(const Enlace &e);
    void EscribirTexto(QLineEdit *caja, const QString &campo);
    void ValidarCaja(QLineEdit *caja, const QString &campo);
    bool Editando() const;

    tTabla &m_tabla;
    QList<Enlace> m_enlaces;
    bool m_escribiendo = false;
};

} // namespace velquin
