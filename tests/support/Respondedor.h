#pragma once
// Respondedor guionizado: sustituye a la ventana de avisos y a los diálogos de
// ficheros durante una prueba. Anota cada aviso y diálogo, responde lo que la
// prueba puso en cola y señala todo lo que llegó sin respuesta preparada.
#include <QList>
#include <QQueue>
#include <QStringList>

#include "core/comun/Avisos.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"

namespace velquin::pruebas {

class Respondedor {
public:
    Respondedor();
    ~Respondedor();
    Respondedor(const Respondedor &) = delete;
    Respondedor &operator=(const Respondedor &) = delete;

    // Respuesta al siguiente aviso o pregunta (true = primer botón).
    Respondedor &Responder(bool primerBoton = true);
    // Respuesta a la siguiente elección (PedirEleccion): el número del botón, desde 0.
    Respondedor &ResponderEleccion(int boton);
    // Ruta que devolverá el siguiente diálogo de ficheros ("" = cancelado).
    Respondedor &ResponderDialogo(const QString &ruta);

    const QList<PeticionAviso> &Avisos() const { return m_avisos; }
    const QList<PeticionDialogo> &Dialogos() const { return m_dialogos; }
    // Textos de los avisos recibidos, en orden.
    QStringList Textos() const;
    // Último aviso recibido (falla si no hubo ninguno).
    const PeticionAviso &Ultimo() const;

    // Lo llegado sin respuesta en cola y las respuestas que sobraron.
    QStringList Inesperados() const { return m_inesperados; }
    int PendientesSinUsar() const { return int(m_respuestas.size() + m_rutas.size()); }
    // true cuando todo aviso tuvo respuesta y no sobró ninguna.
    bool Completo() const { return m_inesperados.isEmpty() && PendientesSinUsar() == 0; }
    QString Informe() const;
    void Olvidar(); // borra lo anotado (no las respuestas en cola)

private:
    int Atender(const PeticionAviso &p);
    QString AtenderDialogo(const PeticionDialogo &p);

    QQueue<int> m_respuestas;
    QQueue<QString> m_rutas;
    QList<PeticionAviso> m_avisos;
    QList<PeticionDialogo> m_dialogos;
    QStringList m_inesperados;
    PresentadorAvisos m_presentadorAnterior;
    ServicioDialogos m_servicioAnterior;
    tExcepcion::PreguntaReintento m_reintentoAnterior;
};

// Carpeta del programa temporal ($VELQUIN_HOME) para una prueba; se borra al acabar.
class CarpetaProgramaTemporal {
public:
    CarpetaProgramaTemporal();
    ~CarpetaProgramaTemporal();
    QString Ruta() const { return m_ruta; }
    QString Fichero(const QString &nombre) const { return m_ruta + QLatin1Char('/') + nombre; }

private:
    QString m_ruta;
    QByteArray m_anterior;
    bool m_habiaAnterior = false;
};

} // namespace velquin::pruebas
