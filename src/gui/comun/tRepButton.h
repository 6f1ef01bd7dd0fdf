#pragma once
// Botón que repite su pulsación mientras se mantiene apretado (flechas del
// selector de fechas).
#include <QString>
#include <QToolButton>

class QTimer;

namespace velquin {

class tRepButton : public QToolButton {
    Q_OBJECT
public:
    explicit tRepButton(QWidget *padre = nullptr);

    bool fRepeticion = false;   // repetir mientras está apretado
    int InitRepeatPause = 400;  // ms hasta la primera repetición
    int RepeatPause = 50;       // ms entre repeticiones

    // Temporizador de la repetición; nulo hasta la primera pulsación.
    QTimer *Temporizador() const { return m_temporizador; }

public Q_SLOTS:
    // Cada vencimiento del temporizador: repite la pulsación si sigue apretado.
    void TimerExpired();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QTimer *m_temporizador = nullptr;
    QString m_pistaGuardada;
    bool m_retenido = false; // el ratón sigue capturado por el botón
};

} // namespace velquin
