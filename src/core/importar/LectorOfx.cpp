// OFX 1.x (SGML) y 2.x (XML) con libofx: la referencia del movimiento es el FITID.
#include <libofx/libofx.h>

#include <QDateTime>
#include <QMutex>
#include <QTemporaryFile>
#include <QTimeZone>

#include "core/importar/Extracto.h"

namespace velquin {

namespace {

struct tLecturaOfx {
    tExtracto *ex = nullptr;
    QHash<QString, int> cuentas; // identificador de libofx → índice en ex->cuentas
    int transacciones = 0;

    int Cuenta(const QString &id, const QString &nombre)
    {
        auto it = cuentas.constFind(id);
        if (it != cuentas.cend())
            return it.value();
        tCuentaExtracto c;
        c.nombre = nombre.isEmpty() ? id : nombre;
        ex->cuentas.append(c);
        cuentas.insert(id, int(ex->cuentas.size() - 1));
        return int(ex->cuentas.size() - 1);
    }
};

QString Texto(const char *s)
{
    // libofx entrega el texto tal como viene; casi siempre UTF-8 o Latin-1.
    const QByteArray b(s);
    return TextoDelFichero(b).simplified();
}

QDate Fecha(time_t t)
{
    // libofx da las fechas sin hora a mediodía; la fecha se toma en UTC.
    return QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone::utc()).date();
}

int AlCuenta(const OfxAccountData data, void *p)
{
    auto *l = static_cast<tLecturaOfx *>(p);
    // El nombre que arma libofx va en inglés ("Bank account ES76..."): se dice en español.
    if (data.account_id_valid) {
        QString nombre = Texto(data.account_name);
        const struct {
            const char *ingles, *espanol;
        } prefijos[] = {{"Bank account ", "Cuenta "},
                        {"Credit card ", "Tarjeta "},
                        {"Investment account ", "Cuenta de inversión "}};
        for (const auto &p : prefijos)
            if (nombre.startsWith(QLatin1String(p.ingles))) {
                nombre = QString::fromUtf8(p.espanol) + nombre.mid(int(qstrlen(p.ingles)));
                break;
            }
        l->Cuenta(Texto(data.account_id), nombre);
    }
    return 0;
}

int AlMovimiento(const OfxTransactionData data, void *p)
{
    auto *l = static_cast<tLecturaOfx *>(p);
    ++l->transacciones;
    if (!data.amount_valid || !data.date_posted_valid) {
        l->ex->errores.append({0, QStringLiteral("Movimiento %1 sin fecha o sin importe.").arg(l->transacciones)});
        return 0;
    }
    tMovimiento m;
    m.linea = 0;
    if (!Dinero::DesdeDoubleComprobado(data.amount, &m.importe)) {
        l->ex->errores.append({0, QStringLiteral("Movimiento %1 con un importe no válido.").arg(l->transacciones)});
        return 0;
    }
    m.fecha = Fecha(data.date_posted);
    const QString nombre = data.name_valid ? Texto(data.name) : QString();
    const QString memo = data.memo_valid ? Texto(data.memo) : QString();
    m.concepto = nombre;
    if (!memo.isEmpty() && memo.compare(nombre, Qt::CaseInsensitive) != 0)
        m.concepto = nombre.isEmpty() ? memo : nombre + QStringLiteral(" - ") + memo;
    if (data.fi_id_valid)
        m.referencia = Texto(data.fi_id);
    const QString id = data.account_id[0] ? Texto(data.account_id) : QString();
    const int c = l->Cuenta(id, data.account_ptr && data.account_ptr->account_id_valid
                                    ? Texto(data.account_ptr->account_name)
                                    : QString());
    l->ex->cuentas[c].movimientos.append(m);
    return 0;
}

int AlExtracto(const OfxStatementData data, void *p)
{
    auto *l = static_cast<tLecturaOfx *>(p);
    if (!data.ledger_balance_valid || !data.account_id_valid)
        return 0;
    const int c = l->Cuenta(Texto(data.account_id), data.account_ptr && data.account_ptr->account_id_valid
                                                         ? Texto(data.account_ptr->account_name)
                                                         : QString());
    Dinero saldo;
    if (Dinero::DesdeDoubleComprobado(data.ledger_balance, &saldo)) {
        l->ex->cuentas[c].haySaldoFinal = true;
        l->ex->cuentas[c].saldoFinal = saldo;
    }
    return 0;
}

} // namespace

tExtracto LeerOfx(const QByteArray &contenido)
{
    tExtracto ex;
    ex.formato = tFormatoExtracto::Ofx;
    // libofx lee de un fichero y guarda su estado en variables globales.
    static QMutex cerrojo;
    QMutexLocker bloqueo(&cerrojo);
    QTemporaryFile fichero;
    if (!fichero.open() || fichero.write(contenido) != contenido.size() || !fichero.flush()) {
        ex.errores.append({0, QStringLiteral("No se pudo preparar la lectura del fichero OFX.")});
        return ex;
    }
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    tLecturaOfx l;
    l.ex = &ex;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_account_cb(ctx, AlCuenta, &l);
    ofx_set_transaction_cb(ctx, AlMovimiento, &l);
    ofx_set_statement_cb(ctx, AlExtracto, &l);
    const QByteArray ruta = QFile::encodeName(fichero.fileName());
    libofx_proc_file(ctx, ruta.constData(), OFX);
    libofx_free_context(ctx);
    const QByteArray mayus = contenido.toUpper();
    const int esperadas = int(mayus.count("<STMTTRN>"));
    if (l.transacciones < esperadas)
        ex.errores.append({0, QStringLiteral("El fichero trae %1 movimientos y solo se pudieron leer %2: puede estar "
                                             "cortado o estropeado.")
                                  .arg(esperadas)
                                  .arg(l.transacciones)});
    if (ex.cuentas.isEmpty() && esperadas == 0)
        ex.errores.append({0, QStringLiteral("El fichero OFX no trae movimientos de ninguna cuenta.")});
    return ex;
}

} // namespace velquin
