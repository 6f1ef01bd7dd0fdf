// OFX 1.x (SGML) y 2.x (XML) con libofx: la referencia del movimiento es el FITID.
//
// libofx tarda con el cuadrado de los elementos de una lista y de los niveles de
// anidamiento, y lee de un fichero del que hace otra copia en la carpeta temporal.
// Antes de dárselo se recorre el fichero una vez: se rechaza lo que no tiene la
// forma de un extracto (más niveles, o más elementos dentro de uno, de los que trae
// ninguno) y los movimientos se le dan por trozos, cada trozo con el resto del
// fichero: el tiempo crece con el tamaño y entre trozo y trozo se avisa del avance
// y se mira el plazo. Nuestra copia no tiene nombre (vive en memoria) y la de
// libofx va a una carpeta privada dentro de la del programa que se borra al
// terminar, y en la lectura siguiente si el programa se cortó.
#include <libofx/libofx.h>

#include <algorithm>
#include <climits>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>
#include <QTimeZone>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include "core/comun/Entorno.h"
#include "core/comun/UtilSistema.h"
#include "core/importar/Extracto.h"

namespace velquin {

namespace {

// Lo que trae un extracto de verdad, con holgura: un movimiento tiene una veintena de
// campos y un extracto no pasa de una decena de niveles.
constexpr int kNivelesMaximos = 32;
constexpr int kElementosPorElemento = 64;  // dentro de un elemento que no es una lista
constexpr int kElementosPorLista = 2000;   // dentro de una lista que no va por trozos
constexpr int kElementosFueraDeMovimientos = 20000;
constexpr qint64 kBytesFueraDeMovimientos = 2 * 1024 * 1024;
// Trozos que libofx lee en una fracción de segundo.
constexpr int kMovimientosPorTrozo = 1000;
constexpr int kElementosPorTrozo = 12000;

// --- Recorrido del fichero ------------------------------------------------------

// Un <STMTTRN> de una <BANKTRANLIST>: lo que se da a libofx por trozos.
struct tBloque {
    qsizetype inicio = 0, fin = 0; // bytes [inicio, fin)
    int linea = 0;
    int elementos = 0;
    QByteArray fecha; // su DTPOSTED tal como viene
    QByteArray fitid;
    bool valido = true; // false: fecha mal escrita, no se da a libofx
};

struct tAnalisis {
    QList<tBloque> bloques;
    QString rechazo;            // no tiene la forma de un extracto
    int otrosMovimientos = 0;   // <STMTTRN> fuera de una <BANKTRANLIST> (van con el resto)
    QList<int> huecosConEtiquetas; // huecos entre bloques con algo más que espacios
};

struct tNodo {
    QByteArray nombre;
    int hijos = 0;
    int bloque = -1;
};

bool EsBlanco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Nombre de una etiqueta: hasta el primer blanco, en mayúsculas.
QByteArray NombreEtiqueta(QByteArrayView etiqueta)
{
    qsizetype i = 0;
    while (i < etiqueta.size() && EsBlanco(etiqueta[i]))
        ++i;
    qsizetype j = i;
    while (j < etiqueta.size() && !EsBlanco(etiqueta[j]))
        ++j;
    return etiqueta.sliced(i, j - i).toByteArray().toUpper();
}

QByteArrayView Recortado(QByteArrayView v)
{
    qsizetype i = 0, j = v.size();
    while (i < j && EsBlanco(v[i]))
        ++i;
    while (j > i && EsBlanco(v[j - 1]))
        --j;
    return v.sliced(i, j - i);
}

bool EsLista(const QByteArray &nombre)
{
    return nombre.endsWith("LIST") || nombre.endsWith("MSGSRSV1");
}

tAnalisis Analizar(const QByteArray &c)
{
    tAnalisis a;
    const qsizetype n = c.size();
    QList<tNodo> pila;
    int linea = 1;
    qsizetype contadoHasta = 0;
    auto lineaEn = [&](qsizetype pos) {
        linea += int(std::count(c.constData() + contadoHasta, c.constData() + pos, '\n'));
        contadoHasta = pos;
        return linea;
    };
    int abierto = -1; // bloque en curso
    int fuera = 0;    // elementos fuera de los bloques
    auto rechazar = [&](const QString &texto) { a.rechazo = texto; };
    qsizetype i = c.indexOf('<');
    while (i >= 0 && i < n && a.rechazo.isEmpty()) {
        lineaEn(i);
        // Comentarios, declaraciones e instrucciones de proceso.
        if (QByteArrayView(c).sliced(i).startsWith("<!--")) {
            const qsizetype fin = c.indexOf("-->", i + 4);
            if (fin < 0)
                break;
            i = c.indexOf('<', fin + 3);
            continue;
        }
        if (i + 1 < n && (c[i + 1] == '?' || c[i + 1] == '!')) {
            const qsizetype fin = c.indexOf('>', i);
            if (fin < 0)
                break;
            i = c.indexOf('<', fin + 1);
            continue;
        }
        const qsizetype cierre = c.indexOf('>', i);
        if (cierre < 0)
            break;
        const QByteArrayView etiqueta = Recortado(QByteArrayView(c).sliced(i + 1, cierre - i - 1));
        const qsizetype siguiente = c.indexOf('<', cierre + 1);
        const qsizetype finTexto = siguiente < 0 ? n : siguiente;

        if (etiqueta.startsWith('/')) {
            // Cierre: cierra también lo que SGML deja sin cerrar dentro.
            const QByteArray nombre = NombreEtiqueta(etiqueta.sliced(1));
            qsizetype p = pila.size() - 1;
            while (p >= 0 && pila[p].nombre != nombre)
                --p;
            if (p >= 0) {
                for (qsizetype q = pila.size() - 1; q >= p; --q)
                    if (pila[q].bloque >= 0) {
                        a.bloques[pila[q].bloque].fin = q == p ? cierre + 1 : i;
                        abierto = -1;
                    }
                pila.resize(p);
            }
            i = siguiente;
            continue;
        }

        const bool vacio = etiqueta.endsWith('/');
        const QByteArray nombre = NombreEtiqueta(vacio ? etiqueta.chopped(1) : etiqueta);
        const QByteArrayView texto = Recortado(QByteArrayView(c).sliced(cierre + 1, finTexto - cierre - 1));
        const bool hoja = vacio || !texto.isEmpty();
        const bool esBloque = !hoja && nombre == "STMTTRN" && abierto < 0 && !pila.isEmpty() &&
                              pila.last().nombre == "BANKTRANLIST";
        if (esBloque) {
            tBloque b;
            b.inicio = i;
            b.linea = linea;
            a.bloques.append(b);
            abierto = int(a.bloques.size() - 1);
        }
        if (abierto >= 0) {
            ++a.bloques[abierto].elementos;
        } else if (++fuera > kElementosFueraDeMovimientos) {
            rechazar(QStringLiteral("El fichero OFX trae más de %1 elementos fuera de los movimientos de sus cuentas: no "
                                    "es un extracto que se pueda leer.")
                         .arg(kElementosFueraDeMovimientos));
            break;
        }
        if (!pila.isEmpty()) {
            tNodo &padre = pila.last();
            const int maximo = padre.nombre == "BANKTRANLIST" ? INT_MAX
                               : EsLista(padre.nombre)       ? kElementosPorLista
                                                             : kElementosPorElemento;
            if (++padre.hijos > maximo) {
                rechazar(QStringLiteral("El elemento <%1> pasa de %2 elementos dentro (línea %3): no es un extracto del "
                                        "banco.")
                             .arg(QString::fromLatin1(padre.nombre.left(40)))
                             .arg(maximo)
                             .arg(linea));
                break;
            }
        }
        if (hoja) {
            if (abierto >= 0 && pila.last().bloque == abierto) {
                if (nombre == "DTPOSTED")
                    a.bloques[abierto].fecha = texto.first(qMin<qsizetype>(texto.size(), 64)).toByteArray();
                else if (nombre == "FITID")
                    a.bloques[abierto].fitid = texto.first(qMin<qsizetype>(texto.size(), 255)).toByteArray();
            }
            // El cierre de la hoja en XML.
            if (!vacio && siguiente >= 0 && siguiente + 1 < n && c[siguiente + 1] == '/') {
                const qsizetype fin = c.indexOf('>', siguiente);
                if (fin > 0 && NombreEtiqueta(QByteArrayView(c).sliced(siguiente + 2, fin - siguiente - 2)) == nombre) {
                    i = c.indexOf('<', fin + 1);
                    continue;
                }
            }
            i = siguiente;
            continue;
        }
        if (!esBloque && nombre == "STMTTRN")
            ++a.otrosMovimientos;
        tNodo nodo;
        nodo.nombre = nombre;
        nodo.bloque = esBloque ? abierto : -1;
        pila.append(nodo);
        if (pila.size() > kNivelesMaximos) {
            rechazar(QStringLiteral("El fichero OFX anida elementos a más de %1 niveles (línea %2): no es un extracto del "
                                    "banco.")
                         .arg(kNivelesMaximos)
                         .arg(linea));
            break;
        }
        i = siguiente;
    }
    if (abierto >= 0)
        a.bloques[abierto].fin = n; // cortado: lo que queda
    if (!a.rechazo.isEmpty())
        return a;

    // Lo que no son movimientos va en cada trozo: se mide.
    qint64 bytesFuera = 0;
    for (int g = 0; g <= a.bloques.size(); ++g) {
        const qsizetype desde = g == 0 ? 0 : a.bloques[g - 1].fin;
        const qsizetype hasta = g == a.bloques.size() ? n : a.bloques[g].inicio;
        if (QByteArrayView(c).sliced(desde, hasta - desde).contains('<')) {
            a.huecosConEtiquetas.append(g);
            bytesFuera += hasta - desde;
        }
    }
    if (bytesFuera > kBytesFueraDeMovimientos)
        rechazar(QStringLiteral("El fichero OFX trae más de %1 MB fuera de los movimientos de sus cuentas: no es un "
                                "extracto que se pueda leer.")
                     .arg(kBytesFueraDeMovimientos / (1024 * 1024)));
    return a;
}

// Fecha de un DTPOSTED: AAAAMMDD y, si sigue, la hora (HHMMSS, .XXX y [zona]). Inválida
// si algo no es una fecha o una hora de verdad (libofx convertiría 99999999 en el año 10007).
QDate FechaOfx(QByteArrayView t)
{
    if (t.size() < 8)
        return {};
    for (int k = 0; k < 8; ++k)
        if (t[k] < '0' || t[k] > '9')
            return {};
    const QDate d(t.sliced(0, 4).toInt(), t.sliced(4, 2).toInt(), t.sliced(6, 2).toInt());
    if (!FechaAdmitida(d))
        return {};
    const int maximos[] = {23, 59, 59};
    qsizetype k = 8;
    for (int parte = 0; parte < 3 && k < t.size() && t[k] >= '0' && t[k] <= '9'; ++parte, k += 2) {
        if (k + 1 >= t.size() || t[k + 1] < '0' || t[k + 1] > '9')
            return {};
        if (t.sliced(k, 2).toInt() > maximos[parte])
            return {};
    }
    if (k < t.size() && t[k] != '.' && t[k] != '[')
        return {};
    return d;
}

// Un trozo: todo lo que no son bloques y los bloques válidos de [desde, hasta).
QByteArray Trozo(const QByteArray &c, const tAnalisis &a, int desde, int hasta)
{
    const int nb = int(a.bloques.size());
    auto inicioHueco = [&](int g) { return g == 0 ? qsizetype(0) : a.bloques[g - 1].fin; };
    auto finHueco = [&](int g) { return g == nb ? c.size() : a.bloques[g].inicio; };
    QByteArray t;
    auto hueco = [&](int g) { t.append(c.constData() + inicioHueco(g), finHueco(g) - inicioHueco(g)); };
    int k = 0;
    for (; k < a.huecosConEtiquetas.size() && a.huecosConEtiquetas[k] < desde; ++k)
        hueco(a.huecosConEtiquetas[k]);
    for (int b = desde; b < hasta; ++b) {
        hueco(b);
        if (a.bloques[b].valido)
            t.append(c.constData() + a.bloques[b].inicio, a.bloques[b].fin - a.bloques[b].inicio);
    }
    hueco(hasta);
    while (k < a.huecosConEtiquetas.size() && a.huecosConEtiquetas[k] <= hasta)
        ++k;
    for (; k < a.huecosConEtiquetas.size(); ++k)
        hueco(a.huecosConEtiquetas[k]);
    return t;
}

// --- Ficheros para libofx -------------------------------------------------------

bool ProcesoVivo(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

void SoloPropietario(const QString &ruta)
{
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Carpeta temporal de libofx mientras lee: privada, dentro de la del programa, una
// por proceso. Al crearla se borran las que dejaron procesos que ya no existen.
class tCarpetaLibofx {
public:
    tCarpetaLibofx()
    {
        const QString base = UnirRuta(CarpetaPrograma(), QStringLiteral("TempExtractos"));
        if (!QDir().mkpath(base))
            return;
        SoloPropietario(base);
        const qint64 propio = QCoreApplication::applicationPid();
        for (const QString &nombre : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            bool ok = false;
            const qint64 pid = nombre.toLongLong(&ok);
            if (ok && pid != propio && !ProcesoVivo(pid))
                QDir(UnirRuta(base, nombre)).removeRecursively();
        }
        m_ruta = UnirRuta(base, QString::number(propio));
        QDir(m_ruta).removeRecursively();
        if (!QDir().mkpath(m_ruta)) {
            m_ruta.clear();
            return;
        }
        SoloPropietario(m_ruta);
        m_habia = qEnvironmentVariableIsSet("TMPDIR");
        m_antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_ruta));
    }
    ~tCarpetaLibofx()
    {
        if (m_ruta.isEmpty())
            return;
        if (m_habia)
            qputenv("TMPDIR", m_antes);
        else
            qunsetenv("TMPDIR");
        QDir(m_ruta).removeRecursively();
        QDir().rmdir(QFileInfo(m_ruta).path()); // la común, si ya no queda nada
    }
    tCarpetaLibofx(const tCarpetaLibofx &) = delete;
    tCarpetaLibofx &operator=(const tCarpetaLibofx &) = delete;
    const QString &Ruta() const { return m_ruta; }

private:
    QString m_ruta;
    bool m_habia = false;
    QByteArray m_antes;
};

// El trozo que lee libofx, que solo lee de una ruta: un fichero en memoria sin nombre
// (su ruta en /proc) o, donde no lo hay, uno temporal en la carpeta privada.
class tCopiaLibofx {
public:
    explicit tCopiaLibofx(const QString &carpeta)
    {
#ifdef Q_OS_LINUX
        m_fd = ::memfd_create("velquin-extracto", MFD_CLOEXEC);
        if (m_fd >= 0) {
            m_ruta = "/proc/self/fd/" + QByteArray::number(m_fd);
            if (QFileInfo::exists(QString::fromLatin1(m_ruta)))
                return;
            ::close(m_fd);
            m_fd = -1;
        }
#endif
        m_fichero.setFileTemplate(UnirRuta(carpeta, QStringLiteral("extracto-XXXXXX")));
        if (m_fichero.open())
            m_ruta = QFile::encodeName(m_fichero.fileName());
    }
    ~tCopiaLibofx()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    tCopiaLibofx(const tCopiaLibofx &) = delete;
    tCopiaLibofx &operator=(const tCopiaLibofx &) = delete;

    bool Valida() const { return !m_ruta.isEmpty(); }
    const char *Ruta() const { return m_ruta.constData(); }

    bool Escribir(const QByteArray &t)
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            if (::ftruncate(m_fd, 0) != 0)
                return false;
            qsizetype escritos = 0;
            while (escritos < t.size()) {
                const ssize_t r = ::pwrite(m_fd, t.constData() + escritos, size_t(t.size() - escritos), off_t(escritos));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    return false;
                escritos += r;
            }
            return true;
        }
#endif
        return m_fichero.resize(0) && m_fichero.seek(0) && m_fichero.write(t) == t.size() && m_fichero.flush();
    }

private:
    int m_fd = -1;
    QTemporaryFile m_fichero;
    QByteArray m_ruta;
};

// --- Llamadas de libofx -----------------------------------------------------------

struct tLeido {
    tMovimiento mov;
    int cuenta = 0;
    QString error;
    QString fitid;
};

struct tLecturaOfx {
    tExtracto *ex = nullptr;
    QHash<QString, int> cuentas; // identificador de libofx → índice en ex->cuentas
    QList<tLeido> leidos;        // los del trozo en curso, en su orden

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
    tLeido r;
    const QString id = data.account_id[0] ? Texto(data.account_id) : QString();
    r.cuenta = l->Cuenta(id, data.account_ptr && data.account_ptr->account_id_valid
                                 ? Texto(data.account_ptr->account_name)
                                 : QString());
    if (data.fi_id_valid)
        r.fitid = Texto(data.fi_id);
    if (!data.amount_valid || !data.date_posted_valid) {
        r.error = QStringLiteral("Movimiento sin fecha o sin importe.");
    } else if (!Dinero::DesdeDoubleComprobado(data.amount, &r.mov.importe)) {
        r.error = QStringLiteral("Movimiento con un importe no válido.");
    } else {
        r.mov.fecha = Fecha(data.date_posted);
        const QString nombre = data.name_valid ? Texto(data.name) : QString();
        const QString memo = data.memo_valid ? Texto(data.memo) : QString();
        r.mov.concepto = nombre;
        if (!memo.isEmpty() && memo.compare(nombre, Qt::CaseInsensitive) != 0)
            r.mov.concepto = nombre.isEmpty() ? memo : nombre + QStringLiteral(" - ") + memo;
        r.mov.referencia = r.fitid;
    }
    l->leidos.append(r);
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
    if (data.date_start_valid && data.date_end_valid) {
        l->ex->cuentas[c].desde = Fecha(data.date_start);
        l->ex->cuentas[c].hasta = Fecha(data.date_end);
    }
    return 0;
}

void LeerConLibofx(tLecturaOfx &l, const char *ruta)
{
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_account_cb(ctx, AlCuenta, &l);
    ofx_set_transaction_cb(ctx, AlMovimiento, &l);
    ofx_set_statement_cb(ctx, AlExtracto, &l);
    libofx_proc_file(ctx, ruta, OFX);
    libofx_free_context(ctx);
}

} // namespace

tExtracto LeerOfx(const QByteArray &contenido, const tControlLectura &control)
{
    tExtracto ex;
    ex.formato = tFormatoExtracto::Ofx;
    if (!TamanoAdmitido(contenido, ex))
        return ex;
    tAnalisis a = Analizar(contenido);
    if (!a.rechazo.isEmpty()) {
        ex.errores.append({0, a.rechazo});
        return ex;
    }
    QList<tErrorLectura> errores;
    for (tBloque &b : a.bloques) {
        b.valido = FechaOfx(b.fecha).isValid();
        if (!b.valido)
            errores.append({b.linea, b.fecha.isEmpty() ? QStringLiteral("Movimiento sin fecha.")
                                                       : QStringLiteral("Movimiento con una fecha no válida «%1».")
                                                             .arg(QString::fromLatin1(b.fecha.left(20)))});
    }

    // Trozos: hasta tantos movimientos o elementos (al menos uno por trozo).
    QList<QPair<int, int>> trozos;
    {
        int desde = 0, movimientos = 0, elementos = 0;
        for (int b = 0; b < a.bloques.size(); ++b) {
            if (b > desde && (movimientos >= kMovimientosPorTrozo || elementos + a.bloques[b].elementos > kElementosPorTrozo)) {
                trozos.append({desde, b});
                desde = b;
                movimientos = elementos = 0;
            }
            movimientos += a.bloques[b].valido;
            elementos += a.bloques[b].elementos;
        }
        trozos.append({desde, int(a.bloques.size())});
    }

    // libofx lee de un fichero y guarda su estado en variables globales.
    static QMutex cerrojo;
    QMutexLocker bloqueo(&cerrojo);
    tCarpetaLibofx carpeta;
    tCopiaLibofx copia(carpeta.Ruta());
    if (carpeta.Ruta().isEmpty() || !copia.Valida()) {
        ex.errores.append({0, QStringLiteral("No se pudo preparar la lectura del fichero OFX.")});
        return ex;
    }
    tLecturaOfx l;
    l.ex = &ex;
    tPasoLectura paso(control, contenido.size(), ex);
    int esperados = a.otrosMovimientos, leidos = 0;
    for (const auto &[desde, hasta] : std::as_const(trozos)) {
        if (!paso.Comprobar(desde < a.bloques.size() ? a.bloques[desde].inicio : contenido.size()))
            return ex;
        if (!copia.Escribir(a.bloques.isEmpty() ? contenido : Trozo(contenido, a, desde, hasta))) {
            ex.cuentas.clear();
            ex.errores.append({0, QStringLiteral("No se pudo preparar la lectura del fichero OFX.")});
            return ex;
        }
        l.leidos.clear();
        LeerConLibofx(l, copia.Ruta());
        // Cada movimiento leído es el bloque que le toca por su orden (se comprueba con
        // su FITID): de él salen su línea y la fecha tal como la escribió el banco.
        QList<int> validos;
        for (int b = desde; b < hasta; ++b)
            if (a.bloques[b].valido)
                validos.append(b);
        esperados += int(validos.size());
        leidos += int(l.leidos.size());
        bool casan = validos.size() == l.leidos.size();
        for (int k = 0; casan && k < validos.size(); ++k) {
            const QString fitid = TextoDelFichero(a.bloques[validos[k]].fitid).simplified();
            casan = fitid.isEmpty() || l.leidos[k].fitid.isEmpty() || fitid == l.leidos[k].fitid;
        }
        for (int k = 0; k < l.leidos.size(); ++k) {
            tLeido &r = l.leidos[k];
            if (casan) {
                const tBloque &b = a.bloques[validos[k]];
                r.mov.linea = b.linea;
                if (r.error.isEmpty())
                    r.mov.fecha = FechaOfx(b.fecha);
            }
            if (r.error.isEmpty() && !FechaAdmitida(r.mov.fecha))
                r.error = QStringLiteral("Movimiento con una fecha no válida.");
            if (r.error.isEmpty())
                ex.cuentas[r.cuenta].movimientos.append(r.mov);
            else
                errores.append({r.mov.linea, r.error});
        }
    }
    if (!paso.Comprobar(contenido.size()))
        return ex;
    // Los errores en el orden del fichero (los que no saben su línea, al final).
    std::stable_sort(errores.begin(), errores.end(), [](const tErrorLectura &x, const tErrorLectura &y) {
        return (x.linea == 0 ? INT_MAX : x.linea) < (y.linea == 0 ? INT_MAX : y.linea);
    });
    ex.errores += errores;
    if (leidos < esperados)
        ex.errores.append({0, QStringLiteral("El fichero trae %1 movimientos y solo se pudieron leer %2: puede estar "
                                             "cortado o estropeado.")
                                  .arg(esperados)
                                  .arg(leidos)});
    if (ex.cuentas.isEmpty() && esperados == 0)
        ex.errores.append({0, QStringLiteral("El fichero OFX no trae movimientos de ninguna cuenta.")});
    return ex;
}

} // namespace velquin
