/*
 * With fRepeticion set, this tool button keeps emitting clicked on a timer while the left button
 * is held. A press starts the timer at InitRepeatPause, each timeout switches it to RepeatPause,
 * and release stops it.
 */
#include "gui/comun/tRepButton.h"

#include <QMouseEvent>
#include <QTimer>

namespace velquin {

tRepButton::tRepButton(QWidget *padre) : QToolButton(padre)
{
    setFocusPolicy(Qt::NoFocus);
}

void tRepButton::mousePressEvent(QMouseEvent *e)
{
    QToolButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !isDown())
        return;
    m_retenido = true;
    if (!fRepeticion)
        return;
    // Mientras se repite no aparece la pista.
    m_pistaGuardada = toolTip();
    // The tooltip is hidden during repetition and restored on release.
    setToolTip(QString());
    if (!m_temporizador) {
        m_temporizador = new QTimer(this);
        connect(m_temporizador, &QTimer::timeout, this, &tRepButton::TimerExpired);
    }
    m_temporizador->setInterval(InitRepeatPause);
    m_temporizador->start();
}

void tRepButton::mouseReleaseEvent(QMouseEvent *e)
{
    const bool izquierdo = e->button() == Qt::LeftButton;
    QToolButton::mouseReleaseEvent(e);
    if (!izquierdo)
        return;
    m_retenido = false;
    if (m_temporizador)
        m_temporizador->stop();
    if (fRepeticion)
        setToolTip(m_pistaGuardada);
}

void tRepButton::TimerExpired()
{
    if (!m_temporizador)
        return;
    m_temporizador->setInterval(RepeatPause);
    // Fuera del botón deja de verse apretado y no se repite.
    if (!isDown() || !m_retenido)
        return;
    try {
        Q_EMIT clicked(isChecked());
    } catch (...) {
        m_temporizador->stop();
        throw;
    }
}

} // namespace velquin
