#pragma once
// Operaciones periódicas: la regla de las fechas (común a apuntes y traspasos),
// la generación del calendario, el recuento de actividad y la anotación de las
// filas vencidas como apuntes del diario (siempre por el servicio de apuntes).
//
// La generación y la anotación trabajan dentro de la transacción de quien llama
// y lanzan una excepción si algo falla. AnotarVencida abre su propia transacción
// por fila, como pide la anotación de "todos": un fallo deja esa fila pendiente.
#include <QDate>
#include <QList>
#include <QString>

#include "core/bd/EscrituraFilas.h"
#include "core/comun/Dinero.h"

namespace velquin {

class TFormDatos;
class tConexion;

// Claves de BdTiposPeriodicos.
enum TipoPeriodo : qint64 { PeriodoDias = 10, PeriodoSemanas = 20, PeriodoMeses = 30, PeriodoAnos = 40 };

// Fecha siguiente del calendario: días, semanas (7 días), meses (el día que no
// existe pasa al último del mes) o años (29 de febrero pasa a 28 en año no
// bisiesto). Fecha nula con un tipo desconocido o una frecuencia menor que 1.
QDate PasoCalendario(const QDate &fecha, qint64 tipo, qint64 frecuencia);

// Fechas del calendario de inicio a fin (ambas incluidas), cada una a partir de
// la anterior. Vacío si el fin es anterior al inicio.
QList<QDate> FechasCalendario(const QDate &inicio, const QDate &fin, qint64 tipo, qint64 frecuencia);

// Filas como máximo en un calendario (un apunte diario durante más de 2 700 años).
constexpr qint64 kMaxFilasCalendario = 1000000;

// Apuntes periódicos o traspasos periódicos: cada clase con su tabla y su calendario.
enum class tClasePeriodica { Apuntes, Traspasos };

// Datos de una operación periódica tal como se guardan.
struct tPeriodico {
    qint64 id = 0;
    qint64 tipoPeriodo = 0;
    QDate inicio;
    QDate fin;
    qint64 frecuencia = 0;
    bool activo = true;
    QString descripcion;
    qint64 conta = 0;
    // Apuntes
    qint64 cuenta = 0;
    qint64 tipoOperacion = 0;
    qint64 clase = 0;
    qint64 grupo = 0;
    // Traspasos
    qint64 cuentaEnvio = 0;
    qint64 cuentaRecepcion = 0;
    QString concepto;
    Dinero importe;
    QString notas;
};

class tServicioPeriodicos : public tServicioFilas {
public:
    tServicioPeriodicos(TFormDatos &datos, tClasePeriodica clase);

    // Alta de la operación (activa) con su calendario; cambio (el calendario se
    // regenera si cambian el período, las fechas o la frecuencia, y las fechas ya
    // procesadas siguen procesadas); baja con su calendario. Lo grabado se comprueba
    // como Comprobar y un fallo lanza ErrorVelquin con su mensaje.
    qint64 Anadir(const tValoresFila &valores) override;
    void Cambiar(qint64 id, const tValoresFila &valores) override;
    void Eliminar(qint64 id) override;

    QString TablaCabecera() const;
    QString TablaCalendario() const;

    // Comprueba los datos antes de guardar: devuelve el mensaje que nombra el
    // campo erróneo, o vacío si todo es correcto.
    QString Comprobar(const tPeriodico &p) const;

    // Escribe el calendario de la operación `id`: una fila por fecha, sin procesar
    // salvo las fechas de `procesadas`. Devuelve cuántas filas escribió.
    qint64 GenerarCalendario(qint64 id, const QDate &inicio, const QDate &fin, qint64 tipo, qint64 frecuencia,
                             const QList<QDate> &procesadas = {});
    // Sustituye el calendario por uno nuevo; las fechas que ya estaban procesadas
    // en el anterior siguen procesadas (no se vuelven a anotar).
    qint64 RegenerarCalendario(qint64 id, const QDate &inicio, const QDate &fin, qint64 tipo, qint64 frecuencia);
    // Borra el calendario de la operación.
    void EliminarCalendario(qint64 id);

    // Recuento de actividad: fActivo falso sin filas pendientes, cierto con alguna.
    // Devuelve el valor que queda.
    bool RecontarActividad(qint64 id);
    // Invierte la marca de procesado de una fila del calendario.
    void InvertirMarca(qint64 idFila);

    // Lee una operación; false si no existe.
    bool Leer(qint64 id, tPeriodico &p) const;

    // Filas vencidas (sin procesar y con fecha hasta `hoy`), la más antigua primero.
    QList<qint64> Vencidas(const QDate &hoy) const;

    // Anota una fila vencida dentro de la transacción de quien llama: el apunte
    // (o los dos del traspaso) por el servicio de apuntes, la marca de procesado y
    // el recuento de actividad. Para los traspasos hacen falta la clase y el grupo
    // de traspasos (BuscarClaseGrupoTraspasos) y los días hasta la recepción.
    // Devuelve el IdRegistro del apunte anotado (el de recepción en un traspaso).
    qint64 Anotar(qint64 idFila, qint64 claseTraspasos = 0, qint64 grupoTraspasos = 0, int diasRecepcion = 0);

    // Clase "Grupos Especiales" y grupo "Traspasos", buscados por su nombre. Si falta
    // alguno devuelve false con el mensaje para el usuario.
    bool BuscarClaseGrupoTraspasos(qint64 &clase, qint64 &grupo, QString &mensaje) const;

    // Anota una fila en su propia transacción; si falla la deshace, informa con
    // "Error al AÑADIR registro." (o el mensaje del recálculo) y devuelve false.
    bool AnotarVencida(qint64 idFila, qint64 claseTraspasos = 0, qint64 grupoTraspasos = 0, int diasRecepcion = 0);
    // Anota las filas vencidas hasta `hoy`, la más antigua primero, cada una en su
    // transacción; se para en la primera que falla (esa y las siguientes siguen
    // pendientes). Devuelve cuántas anotó.
    qint64 AnotarTodas(const QDate &hoy, qint64 claseTraspasos = 0, qint64 grupoTraspasos = 0, int diasRecepcion = 0);

    // Los apuntes periódicos del grupo pasan a la clase dada (al cambiar de clase el grupo).
    static void CambiarClaseDeGrupo(TFormDatos &datos, qint64 grupo, qint64 clase);

private:
    void ExigirTransaccion() const;
    // La operación tal como quedó grabada; lanza si no pasa Comprobar.
    tPeriodico Grabado(qint64 id) const;

    TFormDatos &m_datos;
    tConexion &m_db;
    tClasePeriodica m_clase;
};

} // namespace velquin
