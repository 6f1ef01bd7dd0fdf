/*
 * Keeps the program's single data module, a TFormDatos reachable through FormDatos(). It owns two
 * connections: DbVelquin for the data tables and DbConfiguracion for BdInformes, with the table
 * and query sets built on them. The constructor wires indexes, lookups and computed fields.
 * FijarCarpetaDatos points both connections at a folder, and Iniciar then updates the folder's
 * structure, ensures the special class and group, prepares conciliations, reads the access key and
 * opens the main tables, in that order. The balance, contabilidad and account recalculations write
 * through DbVelquin, refuse to run outside a transaction and announce their changes with
 * TablaActualizada. The access key is held only as a digest in m_claveAcceso.
 */
#include "core/datos/ModuloDatos.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QSet>

#include "core/comun/Avisos.h"
#include "core/acceso/Cifrado.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/Filtro.h"
#include "core/datos/EstructuraBd.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/datos/ModuloDatos2.h"
#include "core/datos/RutinasTablas.h"
#include "core/historial/Historial.h"

namespace velquin {

namespace {

TFormDatos *&Instancia()
{
    // Set by the constructor and cleared by the destructor only while it still points to that
    // object, so FormDatos() returns null before construction and after destruction.
    static TFormDatos *instancia = nullptr;
    return instancia;
}

const QString kGruposEspeciales = QStringLiteral("Grupos Especiales");
const QString kTraspasos = QStringLiteral("Traspasos");
// Typed keys are cut to this many characters before hashing or comparing, in FijarClaveAcceso, in
// ClaveAccesoCorrecta and when an old plain key is converted.
constexpr int kLongitudClave = 50;

// Importe de un campo, o nada si el conjunto no lo tiene (consultas con otro texto).
QVariant PorFactor(const tRegistro &r, const QString &campo, double factor)
{
    // A set whose select list lacks the field gets an invalid QVariant instead of a read of a
    // missing column.
    if (!r.TieneCampo(campo))
        return QVariant();
    return QVariant::fromValue(r.Importe(campo).PorFactor(factor));
}

} // namespace

TFormDatos *FormDatos()
{
    return Instancia();
}

TFormDatos::TFormDatos(QObject *parent)
    : QObject(parent),
      DbVelquin(QStringLiteral("DbVelquin")),
      DbConfiguracion(QStringLiteral("DbConfiguracion")),
      TblApuntes(DbVelquin, QStringLiteral("BdApuntes"), QStringLiteral("TblApuntes")),
      TblEdApuntes(DbVelquin, QStringLiteral("BdApuntes"), QStringLiteral("TblEdApuntes")),
      TblSaldos(DbVelquin, QStringLiteral("BdApuntes"), QStringLiteral("TblSaldos")),
      TblContas(DbVelquin, QStringLiteral("BdContas"), QStringLiteral("TblContas")),
      TblCuentas(DbVelquin, QStringLiteral("BdCuentas"), QStringLiteral("TblCuentas")),
      TblClases(DbVelquin, QStringLiteral("BdClases"), QStringLiteral("TblClases")),
      TblGrupos(DbVelquin, QStringLiteral("BdGrupos"), QStringLiteral("TblGrupos")),
      TblTiposOperacion(DbVelquin, QStringLiteral("BdTiposOperacion"), QStringLiteral("TblTiposOperacion")),
      TblTiposPeriodicos(DbVelquin, QStringLiteral("BdTiposPeriodicos"), QStringLiteral("TblTiposPeriodicos")),
      TblPeriodicos(DbVelquin, QStringLiteral("BdPeriodicos"), QStringLiteral("TblPeriodicos")),
      TblPeriodicosDet(DbVelquin, QStringLiteral("BdPeriodicosDet"), QStringLiteral("TblPeriodicosDet")),
      TblTraspasosPer(DbVelquin, QStringLiteral("BdTraspasosPer"), QStringLiteral("TblTraspasosPer")),
      TblTraspasosPerDet(DbVelquin, QStringLiteral("BdTraspasosPerDet"), QStringLiteral("TblTraspasosPerDet")),
      TblPrograma(DbConfiguracion, QStringLiteral("BdInformes"), QStringLiteral("TblPrograma")),
      QryListados(DbVelquin, QStringLiteral("QryListados")),
      QryConsultas(DbVelquin, QStringLiteral("QryConsultas")),
      QryPeriodicosInt(DbVelquin, QStringLiteral("QryPeriodicosInt")),
      QryTraspasosPerInt(DbVelquin, QStringLiteral("QryTraspasosPerInt"))
{
    // Only TblPrograma hangs on DbConfiguracion; every other set uses DbVelquin, and only
    // DbVelquin gets InstalarHistorial.
    DbVelquin.FijarTablas(TablasConexionPrincipal());
    DbConfiguracion.FijarTablas(TablasConexionConfiguracion());
    InstalarHistorial(DbVelquin);
    DefinirCampos();
    // Registered last, so FormDatos() only hands out an object whose fields are already defined.
    Instancia() = this;
}

TFormDatos::~TFormDatos()
{
    // Closing errors are swallowed because a destructor must not throw; auxiliary files are still
    // removed afterwards when a folder was set.
    try {
        CerrarBaseDatos();
    } catch (...) {
    }
    if (!m_carpeta.isEmpty())
        Borrar_Ficheros_Auxiliares(m_carpeta);
    if (Instancia() == this)
        Instancia() = nullptr;
}

void TFormDatos::DefinirCampos()
{
    TblApuntes.FijarIndice(QStringLiteral("IndApuntesFechas"));
    TblEdApuntes.FijarIndice(QStringLiteral("IndApuntesFechas"));
    TblSaldos.FijarIndice(QStringLiteral("IndApuntesFechas"));
    TblContas.FijarIndice(QStringLiteral("IndContas"));
    TblCuentas.FijarIndice(QStringLiteral("IndCuentas"));
    TblClases.FijarIndice(QStringLiteral("IndClases"));
    TblGrupos.FijarIndice(QStringLiteral("IndGrupos"));
    TblPeriodicos.FijarIndice(QStringLiteral("IndPeriodicosFecha"));
    TblPeriodicosDet.FijarIndice(QStringLiteral("IndPeriodicosDetFecha"));
    TblTraspasosPer.FijarIndice(QStringLiteral("IndTraspasosPerFecha"));
    TblTraspasosPerDet.FijarIndice(QStringLiteral("IndTraspasosPerDetFecha"));

    QryListados.FijarSql(QStringLiteral("select * from bdapuntes"));
    QryConsultas.FijarSql(
        QStringLiteral("select ptipooperacion, pconta, pcuenta, pclase, pgrupo, fecha, importe from bdapuntes"));
    QryPeriodicosInt.FijarSql(QStringLiteral("select * from bdperiodicosdet as d, bdperiodicos as p"));
    QryTraspasosPerInt.FijarSql(QStringLiteral("select * from bdtraspasosperdet as d, bdtraspasosper as p"));

    // Each helper adds one lookup from a key field of the set to a master table with fixed
    // arguments, so every set that uses it resolves that key the same way. Only the label and, for
    // cuenta, the field names vary.
    auto conta = [](tConjuntoDatos &t) {
        t.AnadirBusqueda(QStringLiteral("sConta"), QStringLiteral("pConta"), QStringLiteral("BdContas"),
                         QStringLiteral("IndConta"), QStringLiteral("Conta"), QStringLiteral("Contabilidad"));
    };
    auto cuenta = [](tConjuntoDatos &t, const QString &nombre, const QString &clave, const QString &etiqueta) {
        t.AnadirBusqueda(nombre, clave, QStringLiteral("BdCuentas"), QStringLiteral("IndCuenta"),
                         QStringLiteral("Cuenta"), etiqueta);
    };
    auto clase = [](tConjuntoDatos &t) {
        t.AnadirBusqueda(QStringLiteral("sClase"), QStringLiteral("pClase"), QStringLiteral("BdClases"),
                         QStringLiteral("IndClase"), QStringLiteral("Clase"), QStringLiteral("Clase"));
    };
    auto grupo = [](tConjuntoDatos &t) {
        t.AnadirBusqueda(QStringLiteral("sGrupo"), QStringLiteral("pGrupo"), QStringLiteral("BdGrupos"),
                         QStringLiteral("IndGrupo"), QStringLiteral("Grupo"), QStringLiteral("Grupo"));
    };
    auto tipoOperacion = [](tConjuntoDatos &t, const QString &etiqueta) {
        t.AnadirBusqueda(QStringLiteral("sTipoOperacion"), QStringLiteral("pTipoOperacion"),
                         QStringLiteral("BdTiposOperacion"), QStringLiteral("IndTipoOperacion"),
                         QStringLiteral("TipoOperacion"), etiqueta);
    };
    auto tipoPeriodico = [](tConjuntoDatos &t, const QString &etiqueta) {
        t.AnadirBusqueda(QStringLiteral("sTipoPeriodico"), QStringLiteral("pTipoPeriodico"),
                         QStringLiteral("BdTiposPeriodicos"), QStringLiteral("IndTipoPeriodico"),
                         QStringLiteral("TipoPeriodico"), etiqueta);
    };
    auto frecuencia = [](tConjuntoDatos &t) {
        t.AnadirCalculado(
            QStringLiteral("sFrecuencia"), TipoCampo::Texto,
            [](const tRegistro &r) {
                // The text is rebuilt from the row's Frecuencia and pTipoPeriodico on every read;
                // for example, 3 and 30 give "Cada 3 meses".
                return QVariant(TextoFrecuencia(r.Entero(QStringLiteral("Frecuencia")),
                                                r.Entero(QStringLiteral("pTipoPeriodico"))));
            },
            QStringLiteral("Frecuencia"));
    };
    // The lambda captures this rather than the factor, so each read uses the current m_factor.
    // FijarFactorConversion relies on this when it only signals the sets.
    auto alternativo = [this](tConjuntoDatos &t, const QString &nombre, const QString &campo) {
        t.AnadirCalculado(nombre, TipoCampo::Importe,
                          [this, campo](const tRegistro &r) { return PorFactor(r, campo, m_factor); });
    };

    const QString tipoDeOperacion = QStringLiteral("Tipo de operacion");
    // The three apuntes sets get the same five lookups; the static_cast gives the initializer list
    // one element type.
    for (tConjuntoDatos *t : {static_cast<tConjuntoDatos *>(&TblApuntes), static_cast<tConjuntoDatos *>(&TblEdApuntes),
                              static_cast<tConjuntoDatos *>(&QryListados)}) {
        conta(*t);
        cuenta(*t, QStringLiteral("sCuenta"), QStringLiteral("pCuenta"), QStringLiteral("Cuenta"));
        clase(*t);
        grupo(*t);
        tipoOperacion(*t, tipoDeOperacion);
    }
    // Estado del apunte frente al banco: "C" conciliado, "P" punteado, "" pendiente.
    TblApuntes.AnadirCalculado(
        QStringLiteral("cEstado"), TipoCampo::Texto,
        [this](const tRegistro &r) {
            // Rows from sets without IdRegistro have no state. A nonzero fConciliado counts as
            // conciliated without asking EstadoApunte, and an error from EstadoApunte leaves the
            // state empty instead of escaping from the field read.
            if (!r.TieneCampo(QStringLiteral("IdRegistro")))
                return QVariant(QString());
            if (r.Entero(QStringLiteral("fConciliado")) != 0)
                return QVariant(LetraEstado(tEstadoConciliacion::Conciliado));
            try {
                return QVariant(LetraEstado(EstadoApunte(*this, r.Entero(QStringLiteral("IdRegistro")))));
            } catch (const std::exception &) {
                return QVariant(QString());
            }
        },
        QStringLiteral("Estado"));
    alternativo(TblApuntes, QStringLiteral("cImporte"), QStringLiteral("Importe"));
    alternativo(TblApuntes, QStringLiteral("cSaldo"), QStringLiteral("Saldo"));
    alternativo(QryListados, QStringLiteral("cImporte"), QStringLiteral("Importe"));
    alternativo(QryListados, QStringLiteral("cSaldo"), QStringLiteral("Saldo"));
    // Month and year are null for rows without a Fecha field or with a null date, rather than a
    // made-up value.
    QryListados.AnadirCalculado(QStringLiteral("cMes"), TipoCampo::Entero, [](const tRegistro &r) {
        return r.TieneCampo(QStringLiteral("Fecha")) && !r.EsNulo(QStringLiteral("Fecha"))
                   ? QVariant(qint64(r.Fecha(QStringLiteral("Fecha")).month()))
                   : QVariant();
    });
    QryListados.AnadirCalculado(QStringLiteral("cAnio"), TipoCampo::Entero, [](const tRegistro &r) {
        return r.TieneCampo(QStringLiteral("Fecha")) && !r.EsNulo(QStringLiteral("Fecha"))
                   ? QVariant(qint64(r.Fecha(QStringLiteral("Fecha")).year()))
                   : QVariant();
    });

    alternativo(TblCuentas, QStringLiteral("cSaldo"), QStringLiteral("Saldo"));
    alternativo(TblCuentas, QStringLiteral("cSaldoInicial"), QStringLiteral("SaldoInicial"));

    clase(TblGrupos);

    tipoPeriodico(TblPeriodicos, QStringLiteral("Tipo Periódico"));
    tipoOperacion(TblPeriodicos, QStringLiteral("Tipo de Operación"));
    conta(TblPeriodicos);
    cuenta(TblPeriodicos, QStringLiteral("sCuenta"), QStringLiteral("pCuenta"), QStringLiteral("Cuenta"));
    clase(TblPeriodicos);
    grupo(TblPeriodicos);
    frecuencia(TblPeriodicos);

    clase(QryPeriodicosInt);
    grupo(QryPeriodicosInt);
    conta(QryPeriodicosInt);
    cuenta(QryPeriodicosInt, QStringLiteral("sCuenta"), QStringLiteral("pCuenta"), QStringLiteral("Cuenta"));
    tipoOperacion(QryPeriodicosInt, tipoDeOperacion);

    tipoPeriodico(TblTraspasosPer, QStringLiteral("Tipo Periodo"));
    // A transfer has a sending and a receiving account, so the cuenta helper is used twice with
    // distinct field names.
    for (tConjuntoDatos *t :
         {static_cast<tConjuntoDatos *>(&TblTraspasosPer), static_cast<tConjuntoDatos *>(&QryTraspasosPerInt)}) {
        conta(*t);
        cuenta(*t, QStringLiteral("sCuentaEnv"), QStringLiteral("pCuentaEnv"), QStringLiteral("Cuenta Env."));
        cuenta(*t, QStringLiteral("sCuentaRec"), QStringLiteral("pCuentaRec"), QStringLiteral("Cuenta Rec."));
    }
    frecuencia(TblTraspasosPer);
    QryTraspasosPerInt.FijarEtiqueta(QStringLiteral("fAnotado"), QStringLiteral("Anotado"));
}

QString TFormDatos::TextoFrecuencia(qint64 frecuencia, qint64 tipoPeriodico)
{
    // Only the tipoPeriodico codes 10, 20, 30 and 40 (days, weeks, months, years) give text; any
    // other code yields an empty string. The singular is used only for exactly 1: frecuencia 2
    // with 20 gives "Cada 2 semanas", 1 with 40 gives "Cada 1 año", and 0 with 10 gives "Cada 0
    // días".
    const bool uno = frecuencia == 1;
    QString unidad;
    switch (tipoPeriodico) {
    case 10: unidad = uno ? QStringLiteral(" día") : QStringLiteral(" días"); break;
    case 20: unidad = uno ? QStringLiteral(" semana") : QStringLiteral(" semanas"); break;
    case 30: unidad = uno ? QStringLiteral(" mes") : QStringLiteral(" meses"); break;
    case 40: unidad = uno ? QStringLiteral(" año") : QStringLiteral(" años"); break;
    default: return QString();
    }
    return QStringLiteral("Cada ") + QString::number(frecuencia) + unidad;
}

void TFormDatos::FijarCarpetaDatos(const QString &carpeta)
{
    // Connections close only when the folder actually changes, so setting the same folder again
    // keeps open tables. The folder is still passed on to both connections, and to TFormDatos2
    // when one exists.
    if (carpeta != m_carpeta)
        CerrarBaseDatos();
    m_carpeta = carpeta;
    DbVelquin.FijarCarpeta(carpeta);
    DbConfiguracion.FijarCarpeta(carpeta);
    if (TFormDatos2 *d2 = FormDatos2())
        d2->FijarCarpetaDatos(carpeta);
}

void TFormDatos::FijarFactorConversion(double factor)
{
    // Every set on DbVelquin is signalled, even when the factor is unchanged.
    m_factor = factor;
    // Los campos calculados cambian en todas las rejillas.
    for (tConjuntoDatos *c : DbVelquin.Conjuntos())
        Q_EMIT c->ValoresCambiados();
}

void TFormDatos::Iniciar()
{
    // The working directory is set first. The structure step then runs through the
    // ComprobacionEstructura hook when one is set. Without the hook, ActualizarEstructura runs
    // only when EstructuraPorActualizar finds stale tables, with no offer of a copy and with
    // errors shown.
    QDir::setCurrent(CarpetaPrograma());
    // Tablas de versiones anteriores (también los apuntes sin agrupar por cuenta): se
    // ponen al día con la copia de seguridad y la vuelta atrás si algo falla.
    if (ComprobacionEstructura)
        ComprobacionEstructura(m_carpeta);
    else if (EstructuraPorActualizar(m_carpeta))
        ActualizarEstructura(m_carpeta, false, true);
    // Runs after the structure step. Its queries catch their own errors, as the conciliation step
    // below does, so a failure there does not stop LeerConfiguracion and AbrirTablas from running.
    ComprobarRegistrosEspeciales();
    // Conciliaciones: en una carpeta de antes, los apuntes ya conciliados forman el
    // primer extracto de su cuenta ("anterior").
    // Es la puesta al día de la carpeta, no un cambio que se deshaga.
    try {
        // While sinHistorial lives, the conciliation changes on DbVelquin stay out of the history;
        // it ends before LeerConfiguracion.
        tSinHistorial sinHistorial(DbVelquin);
        PrepararConciliaciones(*this);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al preparar las conciliaciones."));
    }
    LeerConfiguracion();
    AbrirTablas();
}

void TFormDatos::AbrirTablas()
{
    // Only these eight sets are opened here, the lookup master tables first and the apuntes sets
    // last.
    for (tTabla *t : {&TblTiposOperacion, &TblContas, &TblCuentas, &TblGrupos, &TblClases, &TblApuntes,
                      &TblEdApuntes, &TblSaldos})
        t->Abrir();
}

void TFormDatos::CerrarBaseDatos()
{
    // Las tablas se cierran con sus conexiones (también las de la agenda).
    DbVelquin.Cerrar();
    DbConfiguracion.Cerrar();
    if (TFormDatos2 *d2 = FormDatos2())
        d2->CerrarBaseDatos();
}

void TFormDatos::TablaActualizada(const QString &tabla, const QStringList &campos)
{
    // An empty field list is passed on as a whole-table change, with true as the third argument;
    // named fields mean only those values changed.
    DbVelquin.NotificarCambio(tabla, campos, campos.isEmpty());
}

void TFormDatos::ComprobarRegistrosEspeciales()
{
    tUsoConexion uso(DbVelquin);
    // If the class step fails, clase falls back to 0, and the group is still looked up and created
    // under class 0.
    qint64 clase = 0;
    try {
        // The lowest-sorted class named "Grupos Especiales" is reused. Only when none exists is
        // one inserted, with the next IndClase after the current maximum; for example, a maximum
        // of 7 gives 8.
        const QVariant existente = DbVelquin.ValorUnico(
            QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1 ORDER BY Clase, IdRegistro LIMIT 1"),
            {kGruposEspeciales});
        if (existente.isValid()) {
            clase = existente.toLongLong();
        } else {
            clase = Obtener_Valor_Maximo(DbVelquin, QStringLiteral("BdClases"), QStringLiteral("IndClase")) + 1;
            DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES (?1, ?2, ?3)"),
                               {kGruposEspeciales, QStringLiteral("Grupos Esp"), clase});
            TablaActualizada(QStringLiteral("BdClases"), {});
        }
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al comprobar clases traspasos."));
        clase = 0;
    }
    try {
        // The Traspasos group must belong to that class. A group of the same name under another
        // class does not count, so one is added with the next IndGrupo.
        const QVariant existente = DbVelquin.ValorUnico(
            QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE pClase = ?1 AND Grupo = ?2 LIMIT 1"),
            {clase, kTraspasos});
        if (!existente.isValid()) {
            const qint64 grupo =
                Obtener_Valor_Maximo(DbVelquin, QStringLiteral("BdGrupos"), QStringLiteral("IndGrupo")) + 1;
            DbVelquin.Ejecutar(
                QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES (?1, ?2, ?3, ?4)"),
                {clase, kTraspasos, kTraspasos, grupo});
            TablaActualizada(QStringLiteral("BdGrupos"), {});
        }
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al comprobar grupo traspasos."));
    }
}

void TFormDatos::LeerConfiguracion()
{
    try {
        tUsoConexion uso(DbConfiguracion);
        // Only the row with the lowest IdRegistro is read. With no rows, id stays 0 and the key
        // stays empty.
        qint64 id = 0;
        QString guardada;
        {
            tSentencia s(DbConfiguracion,
                         QStringLiteral("SELECT IdRegistro, ClaveAcceso FROM BdInformes ORDER BY IdRegistro LIMIT 1"),
                         DbConfiguracion.RutaTabla(QStringLiteral("BdInformes")));
            if (s.Paso()) {
                id = s.Entero(0);
                guardada = s.Texto(1);
            }
        }
        // An empty value means no key, and a value already in digest form is kept as it is.
        if (guardada.isEmpty() || EsResumenClave(guardada)) {
            m_claveAcceso = guardada;
            return;
        }
        // Clave en claro de datos antiguos: se acepta una vez y se guarda su resumen.
        m_claveAcceso = ResumenClave(guardada.left(kLongitudClave));
        // The digest is already in m_claveAcceso before the write, so a failed UPDATE does not
        // stop this session from checking the key against it.
        try {
            DbConfiguracion.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1 WHERE IdRegistro = ?2"),
                                     {m_claveAcceso, id});
            DbConfiguracion.NotificarCambio(QStringLiteral("BdInformes"), {QStringLiteral("ClaveAcceso")}, false);
        } catch (const std::exception &e) {
            // Se vuelve a intentar en el próximo arranque; el fallo queda en el registro.
            tExcepcion &ex = tExcepcion::Instancia();
            ex.AnotarError(e, QStringLiteral("Error al guardar la clave de acceso."));
            ex.AnotarEnRegistro();
            ex.LimpiarError();
        }
    } catch (const std::exception &) {
        // Any failure reading BdInformes ends the program: m_terminar is set and exit(1) is
        // queued, so the exit takes effect once control is back in the event loop, not inside this
        // call.
        MostrarAviso(TituloPrograma(), QStringLiteral("Error al leer la configuración del programa"), AvisoError);
        m_terminar = true;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

void TFormDatos::GuardarClaveAcceso()
{
    tUsoConexion uso(DbConfiguracion);
    // Writes the first row when there is one and otherwise inserts a row holding only the key. The
    // notification's last argument is true only for the insert.
    const QVariant id =
        DbConfiguracion.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdInformes ORDER BY IdRegistro LIMIT 1"));
    if (id.isValid())
        DbConfiguracion.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1 WHERE IdRegistro = ?2"),
                                 {m_claveAcceso, id});
    else
        DbConfiguracion.Ejecutar(QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES (?1)"), {m_claveAcceso});
    DbConfiguracion.NotificarCambio(QStringLiteral("BdInformes"), {QStringLiteral("ClaveAcceso")}, !id.isValid());
}

void TFormDatos::FijarClaveAcceso(const QString &tecleada)
{
    // An empty entry clears the key. Anything else is cut to 50 characters and stored as its
    // digest, so two entries that share their first 50 characters match.
    m_claveAcceso = tecleada.isEmpty() ? QString() : ResumenClave(tecleada.left(kLongitudClave));
}

void TFormDatos::RestaurarClaveAcceso(const QString &resumen)
{
    // A value that is neither empty nor a digest is ignored, and the current key is kept.
    if (resumen.isEmpty() || EsResumenClave(resumen))
        m_claveAcceso = resumen;
}

bool TFormDatos::ClaveAccesoCorrecta(const QString &tecleada) const
{
    // With no key set, only an empty entry is accepted.
    if (m_claveAcceso.isEmpty())
        return tecleada.isEmpty();
    return ClaveCoincide(tecleada.left(kLongitudClave), m_claveAcceso);
}

void TFormDatos::ExigirTransaccion()
{
    // Un recálculo fuera de una transacción dejaría saldos a medias ante un fallo.
    if (!DbVelquin.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("Los saldos y estadísticas solo se actualizan dentro de una transacción."));
}

void TFormDatos::RecalcularSaldos(qint64 cuenta, qint64 idRegistro)
{
    // EErrorRecalculo::Ejecutar receives the message and the work. The transaction check runs
    // inside it, so a missing transaction takes the same path as a failed calculation.
    EErrorRecalculo::Ejecutar(QStringLiteral("Error al actualizar saldos."), [&] {
        ExigirTransaccion();
        CalcularSaldos(cuenta, idRegistro);
    });
}

void TFormDatos::CalcularSaldos(qint64 cuenta, qint64 idRegistro)
{
    {
        tUsoConexion uso(DbVelquin);
        const QString fichero = DbVelquin.RutaTabla(QStringLiteral("BdApuntes"));
        // 1. Saldo inicial de la cuenta (0 si no existe).
        const QVariant inicial = DbVelquin.ValorUnico(
            QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = ?1 ORDER BY Cuenta, IdRegistro LIMIT 1"),
            {cuenta});
        // An account with no BdCuentas row, or with a null SaldoInicial, starts from 0.
        qint64 base = inicial.toLongLong();

        // 2-3. Punto de partida: el apunte dado si es de la cuenta; si no, el primero.
        QString desde = QStringLiteral("1");
        QVariantList parametros{cuenta};
        bool esDeLaCuenta = false;
        QVariant fecha;
        {
            tSentencia s(DbVelquin,
                         QStringLiteral("SELECT Fecha FROM BdApuntes WHERE IdRegistro = ?1 AND pCuenta = ?2"), fichero);
            s.EnlazarEntero(1, idRegistro);
            s.EnlazarEntero(2, cuenta);
            if (s.Paso()) {
                esDeLaCuenta = true;
                fecha = s.Valor(0);
            }
        }
        if (esDeLaCuenta) {
            QVariant anterior;
            bool hayAnterior = false;
            auto buscar = [&](const QString &sql, const QVariantList &p) {
                tSentencia s(DbVelquin, sql, fichero);
                s.Enlazar(p);
                if (s.Paso()) {
                    anterior = s.Valor(0);
                    hayAnterior = true;
                }
            };
            // SQLite sorts NULL dates before all dates, so undated apuntes come first. For an
            // undated start, the previous row is the undated one just below it, and the range
            // covers the later undated rows plus every dated one.
            if (fecha.isNull()) {
                buscar(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE pCuenta = ?1 AND Fecha IS NULL AND "
                                      "IdRegistro < ?2 ORDER BY IdRegistro DESC LIMIT 1"),
                       {cuenta, idRegistro});
                desde = QStringLiteral("((Fecha IS NULL AND IdRegistro >= ?2) OR Fecha IS NOT NULL)");
                parametros << idRegistro;
            } else {
                // For a dated start, the previous row is the last one before (fecha, idRegistro)
                // in that order. If no dated row precedes it, the last undated row does, since all
                // undated rows come earlier.
                buscar(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE pCuenta = ?1 AND Fecha <= ?2 AND "
                                      "(Fecha < ?2 OR IdRegistro < ?3) ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1"),
                       {cuenta, fecha, idRegistro});
                if (!hayAnterior)
                    buscar(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE pCuenta = ?1 AND Fecha IS NULL "
                                          "ORDER BY IdRegistro DESC LIMIT 1"),
                           {cuenta});
                desde = QStringLiteral("(Fecha >= ?2 AND (Fecha > ?2 OR IdRegistro >= ?3))");
                parametros << fecha << idRegistro;
            }
            // When no previous row exists, the opening balance stays the base; when one exists
            // with a saldo, that saldo becomes the base.
            if (hayAnterior && anterior.isNull()) {
                // Sin el saldo del anterior no hay de dónde partir: toda la cuenta.
                desde = QStringLiteral("1");
                parametros = {cuenta};
            } else if (hayAnterior) {
                base = anterior.toLongLong();
            }
        }

        // 4. Una sola orden: saldo = base + suma con signo acumulada en orden de fecha e IdRegistro.
        // Un saldo fuera del tipo es un error (SUM y SUMAR_IMPORTES), no un número en coma flotante.
        parametros << base;
        // The base placeholder is the last parameter: for the whole account parametros is {cuenta,
        // base}, so base is ?2, and for a dated start {cuenta, fecha, idRegistro, base} makes it
        // ?4. A NULL pTipoOperacion counts as type 0 and adds, any other type subtracts, and a
        // NULL Importe counts as 0. The window sum covers only rows in the range and is added to
        // base: base 100 with a type-0 apunte of 50 and then a type-1 apunte of 20 gives 150 and
        // 130. Only rows whose saldo changes are written, and IS NOT also compares NULLs.
        const QString sql =
            QStringLiteral("UPDATE BdApuntes SET Saldo = n.nuevo FROM ("
                           "SELECT IdRegistro AS id, SUMAR_IMPORTES(?%1, SUM(CASE WHEN IFNULL(pTipoOperacion, 0) = 0 "
                           "THEN IFNULL(Importe, 0) ELSE -IFNULL(Importe, 0) END) OVER (ORDER BY Fecha, IdRegistro "
                           "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)) AS nuevo "
                           "FROM BdApuntes WHERE pCuenta = ?1 AND %2) AS n "
                           "WHERE BdApuntes.IdRegistro = n.id AND BdApuntes.Saldo IS NOT n.nuevo")
                .arg(parametros.size())
                .arg(desde);
        {
            tSentencia s(DbVelquin, sql, fichero);
            s.Enlazar(parametros);
            s.Ejecutar();
        }
        // 6. El diario (y cualquier otro cursor sobre los apuntes) muestra los saldos nuevos:
        // cambian valores, no qué apuntes hay ni su orden.
        TablaActualizada(QStringLiteral("BdApuntes"), {QStringLiteral("Saldo")});
    }
}

void TFormDatos::ActualizarConta(qint64 conta)
{
    EErrorRecalculo::Ejecutar(QStringLiteral("Error al actualizar contabilidad."), [&] {
        ExigirTransaccion();
        CalcularConta(conta);
    });
}

void TFormDatos::CalcularConta(qint64 conta)
{
    {
        tUsoConexion uso(DbVelquin);
        // A contabilidad with no BdContas row is skipped without error.
        const QVariant id = DbVelquin.ValorUnico(
            QStringLiteral("SELECT IdRegistro FROM BdContas WHERE IndConta = ?1 ORDER BY Conta, IdRegistro LIMIT 1"),
            {conta});
        if (!id.isValid())
            return;
        // With no apuntes, max(Fecha) would be NULL, so today's date in ISO form is stored
        // instead.
        const qint64 apuntes = ContarApuntes(0, conta);
        QVariant ultima = DbVelquin.ValorUnico(QStringLiteral("SELECT max(Fecha) FROM BdApuntes WHERE pConta = ?1"),
                                               {conta});
        if (apuntes == 0)
            ultima = Hoy().toString(Qt::ISODate);
        DbVelquin.Ejecutar(QStringLiteral("UPDATE BdContas SET UltFecha = ?1, NumApuntes = ?2 WHERE IdRegistro = ?3"),
                           {ultima, apuntes, id});
        TablaActualizada(QStringLiteral("BdContas"), {QStringLiteral("UltFecha"), QStringLiteral("NumApuntes")});
    }
}

void TFormDatos::ActualizarCuenta(qint64 cuenta)
{
    EErrorRecalculo::Ejecutar(QStringLiteral("Error al actualizar cuentas."), [&] {
        ExigirTransaccion();
        CalcularCuenta(cuenta);
    });
}

void TFormDatos::CalcularCuenta(qint64 cuenta)
{
    {
        tUsoConexion uso(DbVelquin);
        const QVariant id = DbVelquin.ValorUnico(
            QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1 ORDER BY Cuenta, IdRegistro LIMIT 1"),
            {cuenta});
        if (!id.isValid())
            return;
        const QString fichero = DbVelquin.RutaTabla(QStringLiteral("BdApuntes"));
        // With no apuntes, the saldo falls back to SaldoInicial and UltFecha to today. Otherwise
        // both come from the latest apunte, where an undated one is picked only if all are
        // undated, because NULL sorts last in DESC order. CalcularSaldos has to run for the
        // account first, or the copied saldo is not current.
        const qint64 apuntes = ContarApuntes(1, cuenta);
        if (apuntes == 0) {
            DbVelquin.Ejecutar(QStringLiteral("UPDATE BdCuentas SET UltFecha = ?1, NumApuntes = 0, "
                                              "Saldo = SaldoInicial WHERE IdRegistro = ?2"),
                               {Hoy().toString(Qt::ISODate), id});
        } else {
            QVariant fecha, saldo;
            {
                tSentencia s(DbVelquin,
                             QStringLiteral("SELECT Fecha, Saldo FROM BdApuntes WHERE pCuenta = ?1 "
                                            "ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1"),
                             fichero);
                s.EnlazarEntero(1, cuenta);
                if (s.Paso()) {
                    fecha = s.Valor(0);
                    saldo = s.Valor(1);
                }
            }
            DbVelquin.Ejecutar(
                QStringLiteral("UPDATE BdCuentas SET UltFecha = ?1, NumApuntes = ?2, Saldo = ?3 WHERE IdRegistro = ?4"),
                {fecha, apuntes, saldo, id});
        }
        TablaActualizada(QStringLiteral("BdCuentas"),
                         {QStringLiteral("UltFecha"), QStringLiteral("NumApuntes"), QStringLiteral("Saldo")});
    }
}

qint64 TFormDatos::ContarApuntes(int clase, qint64 clave)
{
    // Con los recuentos del fichero de apuntes no hace falta recorrer la contabilidad o la cuenta.
    if (DbVelquin.TieneRecuentos())
        return DbVelquin
            .ValorUnico(QStringLiteral("SELECT Apuntes FROM AuxRecuentos WHERE Clase = ?1 AND Clave = ?2"),
                        {clase, clave})
            .toLongLong();
    // Without recuentos, clase 0 counts by pConta and any other value by pCuenta. In AuxRecuentos
    // the same clase and clave pick the row, and a missing row reads as 0.
    return DbVelquin
        .ValorUnico(clase == 0 ? QStringLiteral("SELECT count(*) FROM BdApuntes WHERE pConta = ?1")
                               : QStringLiteral("SELECT count(*) FROM BdApuntes WHERE pCuenta = ?1"),
                    {clave})
        .toLongLong();
}

qint64 TFormDatos::IdGrupoTraspasos()
{
    tUsoConexion uso(DbVelquin);
    // Takes the first group named Traspasos, whatever its class; the result is 0 when there is
    // none.
    return DbVelquin
        .ValorUnico(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1 ORDER BY IdRegistro LIMIT 1"),
                    {kTraspasos})
        .toLongLong();
}

bool TFormDatos::CampoExcluidoBusqueda(const tConjuntoDatos &tabla, const QString &campo) const
{
    // Built once on first use. Names are trimmed and upper-cased, so table and field names match
    // regardless of case.
    static const QHash<QString, QSet<QString>> excluidos = [] {
        auto conjunto = [](const char *lista) {
            QSet<QString> s;
            for (const QString &c : QString::fromLatin1(lista).split(QLatin1Char(',')))
                s.insert(c.trimmed().toUpper());
            return s;
        };
        QHash<QString, QSet<QString>> h;
        h.insert(QStringLiteral("TBLAPUNTES"),
                 conjunto("IdRegistro, pConta, pCuenta, pGrupo, pTipoOperacion, cSaldo, fConciliado, cImporte, pClase"));
        h.insert(QStringLiteral("TBLCONTAS"), conjunto("IdRegistro, IndConta, IndContaAnt"));
        h.insert(QStringLiteral("TBLCUENTAS"), conjunto("IdRegistro, IndCuenta, IndCuentaAnt, cSaldo"));
        h.insert(QStringLiteral("TBLGRUPOS"), conjunto("IdRegistro, IndGrupo, IndGrupoAnt, pTipoOperacion, pClase"));
        h.insert(QStringLiteral("TBLCLASES"), conjunto("IdRegistro, IndClase, IndClaseAnt"));
        h.insert(QStringLiteral("TBLPERIODICOS"), conjunto("IdRegistro, fActivo, pTipoPeriodico, Frecuencia, pConta, "
                                                           "pCuenta, pClase, pGrupo, pTipoOperacion"));
        h.insert(QStringLiteral("TBLTRASPASOSPER"),
                 conjunto("IdRegistro, fActivo, pTipoPeriodico, Frecuencia, pConta, pCuentaEnv, pCuentaRec"));
        h.insert(QStringLiteral("TBLAGENDA"), conjunto("IdRegistro, pGrupo, Nif, SegSoc, CodIdent, FechaNac, Cargo, "
                                                       "Departamento, Empresa, Contacto, CargoContacto"));
        h.insert(QStringLiteral("TBLGRUPOSAGENDA"), conjunto("IdRegistro, IndGrupo, IndGrupoAnt"));
        return h;
    }();
    auto it = excluidos.constFind(tabla.Nombre().toUpper());
    // A table that is not in the map has every field excluded.
    if (it == excluidos.constEnd())
        return true;
    return it->contains(campo.toUpper());
}

SumasApuntes TFormDatos::SumarApuntes(const QString &filtro)
{
    // The text filter is turned into SQL against the BdApuntes definition. An empty result leaves
    // the query without a WHERE, so all apuntes are summed.
    const tFiltroSql f = ConvertirFiltro(filtro, *DefinicionTabla(QStringLiteral("BdApuntes")));
    tUsoConexion uso(DbVelquin);
    tSentencia s(DbVelquin,
                 QStringLiteral("SELECT COALESCE(SUM(CASE WHEN pTipoOperacion = 0 THEN Importe END), 0), "
                                "COALESCE(SUM(CASE WHEN pTipoOperacion = 1 THEN Importe END), 0), count(*) "
                                "FROM BdApuntes%1")
                     .arg(f.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f.sql),
                 DbVelquin.RutaTabla(QStringLiteral("BdApuntes")));
    SumasApuntes r;
    if (s.Paso()) {
        // COALESCE makes both sums 0 when nothing matches. Type 0 counts as ingresos and type 1 as
        // gastos, and the stored integers are converted by Dinero::DesdeDiezmilesimas. count(*)
        // includes apuntes of any type.
        r.ingresos = Dinero::DesdeDiezmilesimas(s.Entero(0));
        r.gastos = Dinero::DesdeDiezmilesimas(s.Entero(1));
        r.apuntes = s.Entero(2);
    }
    return r;
}

} // namespace velquin
