/*
 * Holds the fixed description of every table the program knows. EsquemaTablas lists the data
 * tables and TablasPropias the auxiliary ones; each is a DefTabla with fields, indices, auxiliary
 * indices and, for BdApuntes only, a composite key. Both lists are built once on first use and
 * never change, so the pointers returned by DefinicionTabla, Campo and Indice stay valid for the
 * rest of the program. The Sql* functions turn a definition into CREATE statements, optionally
 * inside a named schema, adding AuxRecuentos for BdApuntes and the AuxContador id counter for
 * composite-key tables, which InsertarFila reads through SqlSiguienteId. Identificador quotes
 * every name that goes into generated SQL.
 */
#include "core/bd/Esquema.h"

#include <QHash>

namespace velquin {

namespace {

using T = TipoCampo;

// Fills a DefCampo field by field; etiqueta stays empty when null is passed, and longitud defaults
// to 0.
DefCampo C(const char *nombre, TipoCampo tipo, int longitud = 0, const char *etiqueta = nullptr,
           bool requerido = false)
{
    DefCampo c;
    c.nombre = QString::fromUtf8(nombre);
    c.tipo = tipo;
    c.longitud = longitud;
    c.requerido = requerido;
    if (etiqueta)
        c.etiqueta = QString::fromUtf8(etiqueta);
    return c;
}

// The field list is separated by ';': "Fecha;IdRegistro" gives two fields, in that order.
DefIndice I(const char *nombre, const QString &campos, bool unico = false)
{
    return DefIndice{QString::fromUtf8(nombre), campos.split(QLatin1Char(';')), unico};
}

QList<DefTabla> ConstruirEsquema()
{
    QList<DefTabla> t;
    // Shared IdRegistro field. In SqlCrearTabla, requerido has no effect on an AutoInc field, so
    // this and the tables' own C("IdRegistro", T::AutoInc) produce the same column.
    const DefCampo id = C("IdRegistro", T::AutoInc, 0, nullptr, true);

    // Versión 4: los apuntes agrupados por cuenta (clave pCuenta, Fecha, IdRegistro); un
    // cambio de saldos toca solo las páginas de su cuenta. La 3 guardaba por IdRegistro.
    t.append({QStringLiteral("BdApuntes"), 4,
              {id, C("pConta", T::Entero), C("pCuenta", T::Entero), C("pClase", T::Entero),
               C("pGrupo", T::Entero), C("pTipoOperacion", T::Entero), C("Fecha", T::Fecha),
               C("Concepto", T::Texto, 50), C("Importe", T::Importe), C("Saldo", T::Importe),
               C("fConciliado", T::Logico, 0, "Conciliado"), C("mNotas", T::Memo, 0, "Notas")},
              // Los índices ordenados llevan IdRegistro: el orden del mismo día sale del índice.
              {I("IndRegistro", QStringLiteral("IdRegistro"), true),
               I("IndApuntesFechas", QStringLiteral("Fecha;IdRegistro")),
               I("IndApuntesClases", QStringLiteral("pClase;Fecha;IdRegistro")),
               I("IndApuntesGrupos", QStringLiteral("pClase;pGrupo;Fecha;IdRegistro"))},
              // Cubren los filtros por contabilidad y por fechas del diario y sus sumas sin leer las
              // filas (las filas de unas fechas están repartidas por todas las cuentas); los de
              // cuenta van por la clave.
              {I("AuxApuntesContas", QStringLiteral("pConta;Fecha;IdRegistro;pCuenta;pClase;pGrupo;pTipoOperacion;Importe")),
               I("AuxApuntesFechas", QStringLiteral("Fecha;IdRegistro;pTipoOperacion;Importe;pConta;pClase;pGrupo"))},
              16384,
              {QStringLiteral("pCuenta"), QStringLiteral("Fecha"), QStringLiteral("IdRegistro")}});

    // BdContas, BdCuentas and later tables give no key list, so they stay ordinary rowid tables
    // with an autoincrement IdRegistro.
    t.append({QStringLiteral("BdContas"), 3,
              {id, C("Conta", T::Texto, 50, "Contabilidad"), C("ContaAbrev", T::Texto, 10),
               C("UltFecha", T::Fecha), C("NumApuntes", T::Entero), C("mNotas", T::Memo, 0, "Notas"),
               C("IndConta", T::Entero), C("IndContaAnt", T::Entero)},
              {I("IndContas", QStringLiteral("Conta"), true)},
              {}});

    t.append({QStringLiteral("BdCuentas"), 3,
              {id, C("Cuenta", T::Texto, 50, nullptr, true), C("CuentaAbrev", T::Texto, 10),
               C("UltFecha", T::Fecha, 0, "Ultima Fecha"), C("NumApuntes", T::Entero, 0, "Nº Apuntes"),
               C("SaldoInicial", T::Importe, 0, "Saldo Inicial"), C("Saldo", T::Importe),
               C("mNotas", T::Memo, 0, "Notas"), C("IndCuenta", T::Entero), C("IndCuentaAnt", T::Entero)},
              {I("IndCuentas", QStringLiteral("Cuenta"), true)},
              {}});

    t.append({QStringLiteral("BdGrupos"), 3,
              {id, C("pClase", T::Entero), C("Grupo", T::Texto, 30),
               C("GrupoAbrev", T::Texto, 10, "Grupo Abreviado"), C("mNotas", T::Memo, 0, "Notas"),
               C("IndGrupo", T::Entero), C("IndGrupoAnt", T::Entero)},
              {I("IndRegistro", QStringLiteral("IdRegistro"), true),
               I("IndGrupos", QStringLiteral("pClase;Grupo"), true), I("IndGrupos2", QStringLiteral("Grupo"))},
              {}});

    // BdInformes has no indices of its own. TablasPropias names it as anfitrion of
    // AuxReglasImportacion.
    t.append({QStringLiteral("BdInformes"), 2,
              {C("IdRegistro", T::AutoInc), C("ClaveAcceso", T::Texto, 50)},
              {},
              {}});

    t.append({QStringLiteral("BdTiposOperacion"), 2,
              {C("IdRegistro", T::AutoInc), C("TipoOperacion", T::Texto, 20), C("IndTipoOperacion", T::Entero)},
              {},
              {}});

    t.append({QStringLiteral("BdClases"), 1,
              {C("IdRegistro", T::AutoInc), C("Clase", T::Texto, 30),
               C("ClaseAbrev", T::Texto, 10, "Clase Abreviada"), C("mNotas", T::Memo, 0, "Notas"),
               C("IndClase", T::Entero), C("IndClaseAnt", T::Entero)},
              {I("IndClases", QStringLiteral("Clase"))},
              {}});

    // Header fields shared by BdPeriodicos and BdTraspasosPer. Each table copies the list and
    // appends its own fields after it, so the shared fields keep the same positions in both.
    const QList<DefCampo> cabeceraPeriodica = {
        id, C("pTipoPeriodico", T::Entero), C("FechaInicio", T::Fecha, 0, "Fecha Inicio"),
        C("FechaFin", T::Fecha, 0, "Fecha Fin"), C("fActivo", T::Logico, 0, "Activo"),
        C("Frecuencia", T::Entero), C("Descripcion", T::Texto, 50, "Descripción"), C("pConta", T::Entero)};

    DefTabla periodicos{QStringLiteral("BdPeriodicos"), 1, cabeceraPeriodica,
                        {I("IndPeriodicosFecha", QStringLiteral("pTipoPeriodico;FechaInicio"))},
                        {}};
    // Appending after the brace initialisation keeps the header fields first; IndiceCampo
    // positions depend on this order.
    periodicos.campos << C("pCuenta", T::Entero) << C("pTipoOperacion", T::Entero) << C("pClase", T::Entero)
                      << C("pGrupo", T::Entero) << C("Concepto", T::Texto, 50) << C("Importe", T::Importe)
                      << C("mNotas", T::Memo, 0, "Notas");
    t.append(periodicos);

    // One detail layout serves both BdPeriodicosDet and BdTraspasosPerDet. pPeriodico is indexed
    // only through an auxiliary index.
    const QList<DefCampo> detalle = {id, C("Fecha", T::Fecha), C("fAnotado", T::Logico, 0, "Procesado"),
                                     C("pPeriodico", T::Entero)};
    t.append({QStringLiteral("BdPeriodicosDet"), 1, detalle,
              {I("IndPeriodicosDetFecha", QStringLiteral("Fecha"))},
              {I("AuxPeriodicosDetPadre", QStringLiteral("pPeriodico"))}});

    DefTabla traspasos{QStringLiteral("BdTraspasosPer"), 1, cabeceraPeriodica,
                       {I("IndTraspasosPerFecha", QStringLiteral("pTipoPeriodico;FechaInicio")),
                        I("IndRegistro", QStringLiteral("IdRegistro"), true)},
                       {}};
    traspasos.campos << C("pCuentaEnv", T::Entero) << C("pCuentaRec", T::Entero)
                     << C("Concepto", T::Texto, 50) << C("Importe", T::Importe) << C("mNotas", T::Memo, 0, "Notas");
    t.append(traspasos);

    t.append({QStringLiteral("BdTraspasosPerDet"), 1, detalle,
              {I("IndTraspasosPerDetFecha", QStringLiteral("Fecha"))},
              {I("AuxTraspasosPerDetPadre", QStringLiteral("pPeriodico"))}});

    t.append({QStringLiteral("BdTiposPeriodicos"), 1,
              {C("IdRegistro", T::AutoInc), C("IndTipoPeriodico", T::Entero), C("TipoPeriodico", T::Texto, 15, "Tipo")},
              {},
              {}});

    t.append({QStringLiteral("BdAgenda"), 1,
              {id, C("pGrupo", T::Entero), C("Nombre", T::Texto, 50), C("Direccion", T::Texto, 50, "Dirección"),
               C("CodPostal", T::Texto, 15, "Cód. Postal"), C("Localidad", T::Texto, 30),
               C("Provincia", T::Texto, 30), C("Pais", T::Texto, 30, "País"),
               C("Tfno1", T::Texto, 20, "Teléfono 1"), C("Tfno2", T::Texto, 20, "Teléfono 2"),
               C("Movil", T::Texto, 20, "Móvil"), C("Fax", T::Texto, 20), C("Email", T::Texto, 50),
               C("Web", T::Texto, 50), C("Nif", T::Texto, 20, "NIF"), C("SegSoc", T::Texto, 20, "Nº Seg. Soc."),
               C("CodIdent", T::Texto, 20, "Cód. Ident."), C("FechaNac", T::Fecha, 0, "Fecha Nac."),
               C("Cargo", T::Texto, 30), C("Departamento", T::Texto, 30), C("Empresa", T::Texto, 30),
               C("Contacto", T::Texto, 50), C("CargoContacto", T::Texto, 30, "Cargo Contacto"),
               C("Notas", T::Memo, 0, "Notas")},
              {I("IndAgenda", QStringLiteral("pGrupo;Nombre"))},
              {}});

    t.append({QStringLiteral("BdGruposAgenda"), 1,
              {id, C("Grupo", T::Texto, 25), C("Notas", T::Memo, 0, "Notas"), C("IndGrupo", T::Entero),
               C("IndGrupoAnt", T::Entero)},
              {I("IndGrupo", QStringLiteral("Grupo"), true)},
              {}});
    return t;
}

// Entero, Importe and Logico share INTEGER. Fecha and Memo are plain TEXT, and only Texto carries
// COLLATE ESP. The return after the switch covers a value outside the listed enumerators.
QString TipoSql(const DefCampo &c)
{
    switch (c.tipo) {
    // Used only for rowid tables; SqlCrearTabla replaces it with plain INTEGER in a composite-key
    // table, since SQLite allows no AUTOINCREMENT in a WITHOUT ROWID table.
    case T::AutoInc: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Entero:
    case T::Importe:
    case T::Logico: return QStringLiteral("INTEGER");
    case T::Texto: return QStringLiteral("TEXT COLLATE ESP");
    case T::Fecha:
    case T::Memo: return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// Example: schema "aux" gives "aux". (quoted, with the dot), and an empty schema gives nothing,
// which targets the default schema.
QString Prefijo(const QString &esquema)
{
    return esquema.isEmpty() ? QString() : Identificador(esquema) + QLatin1Char('.');
}

// Field names are rewritten to the definition's spelling, and a name not in the definition is
// quoted as given. Example: IndCuentas gives CREATE UNIQUE INDEX "IndCuentas" ON
// "BdCuentas"("Cuenta"). With a schema, the prefix goes on the index name, not on the table, as
// SQLite's CREATE INDEX syntax requires.
QString SqlIndice(const DefTabla &def, const DefIndice &ind, const QString &esquema, bool siNoExiste)
{
    QStringList campos;
    for (const QString &c : ind.campos)
        campos << Identificador(def.Campo(c) ? def.Campo(c)->nombre : c);
    return QStringLiteral("CREATE %1INDEX %2%3%4 ON %5(%6)")
        .arg(ind.unico ? QStringLiteral("UNIQUE ") : QString(),
             siNoExiste ? QStringLiteral("IF NOT EXISTS ") : QString(), Prefijo(esquema),
             Identificador(ind.nombre), Identificador(def.nombre), campos.join(QStringLiteral(", ")));
}

} // namespace

// Linear search ignoring case; -1 when the field is absent.
int DefTabla::IndiceCampo(const QString &campo) const
{
    for (int i = 0; i < campos.size(); ++i)
        if (campos[i].nombre.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const DefCampo *DefTabla::Campo(const QString &campo) const
{
    const int i = IndiceCampo(campo);
    // The pointer addresses the element inside campos, so it stays valid as long as this DefTabla
    // does.
    return i < 0 ? nullptr : &campos[i];
}

const DefIndice *DefTabla::Indice(const QString &indice) const
{
    for (const DefIndice &i : indices)
        if (i.nombre.compare(indice, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const QList<DefTabla> &EsquemaTablas()
{
    // Built on the first call and kept for the program's life; later calls return the same list.
    static const QList<DefTabla> esquema = ConstruirEsquema();
    return esquema;
}

const QList<DefTabla> &TablasPropias()
{
    // Each auxiliary table sets anfitrion to a table of EsquemaTablas. Their IdRegistro fields
    // stay autoincrement, since none gives a key list.
    static const QList<DefTabla> propias = [] {
        QList<DefTabla> t;
        DefTabla reglas{QStringLiteral("AuxReglasImportacion"), 1,
                        {C("IdRegistro", T::AutoInc, 0, nullptr, true),
                         C("Texto", T::Texto, 50, "Si el concepto contiene", true), C("IdCuenta", T::Entero),
                         C("IdGrupo", T::Entero), C("Orden", T::Entero), C("mNotas", T::Memo, 0, "Notas")},
                        {I("IndReglasOrden", QStringLiteral("Orden;IdRegistro"))},
                        {}};
        reglas.anfitrion = QStringLiteral("BdInformes");
        t.append(reglas);
        // Los dos apuntes de cada traspaso (IdRegistro de BdApuntes), junto a los apuntes.
        DefTabla parejas{QStringLiteral("AuxParejasTraspaso"), 1,
                         {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("IdEnvio", T::Entero, 0, nullptr, true),
                          C("IdRecepcion", T::Entero, 0, nullptr, true)},
                         {I("IndParejasEnvio", QStringLiteral("IdEnvio"), true),
                          I("IndParejasRecepcion", QStringLiteral("IdRecepcion"), true)},
                         {}};
        parejas.anfitrion = QStringLiteral("BdApuntes");
        t.append(parejas);
        // Historial de cambios, junto a los apuntes: cada acción del usuario y las
        // imágenes de antes y después de las filas que tocó (JSON, sin valores derivados).
        DefTabla acciones{QStringLiteral("AuxAcciones"), 1,
                          {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("Momento", T::Fecha, 0, nullptr, true),
                           C("Etiqueta", T::Memo), C("Tipo", T::Entero), C("Filas", T::Entero),
                           C("Deshecha", T::Logico), C("Borra", T::Logico)},
                          {I("IndAccionesMomento", QStringLiteral("Momento"))},
                          {}};
        acciones.anfitrion = QStringLiteral("BdApuntes");
        t.append(acciones);
        DefTabla diario{QStringLiteral("AuxDiario"), 1,
                        {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("pAccion", T::Entero, 0, nullptr, true),
                         C("Tabla", T::Memo, 0, nullptr, true), C("IdFila", T::Entero), C("Antes", T::Memo),
                         C("Despues", T::Memo)},
                        {I("IndDiarioAccion", QStringLiteral("pAccion")),
                         I("IndDiarioFila", QStringLiteral("Tabla;IdFila"))},
                        {}};
        diario.anfitrion = QStringLiteral("BdApuntes");
        t.append(diario);
        // Conciliaciones con el extracto del banco, junto a los apuntes: la cabecera de
        // cada extracto (cuenta por su IdRegistro) y los apuntes punteados o conciliados.
        DefTabla conciliaciones{QStringLiteral("AuxConciliaciones"), 1,
                                {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("IdCuenta", T::Entero, 0, nullptr, true),
                                 C("Extracto", T::Texto, 20, nullptr, true), C("FechaInicio", T::Fecha),
                                 C("FechaFin", T::Fecha, 0, nullptr, true), C("SaldoInicial", T::Importe, 0, nullptr, true),
                                 C("SaldoFinal", T::Importe, 0, nullptr, true), C("fCerrada", T::Logico, 0, nullptr, true),
                                 C("FechaCierre", T::Texto), C("fAnterior", T::Logico), C("Fichero", T::Texto)},
                                {I("IndConciliacionesCuenta", QStringLiteral("IdCuenta;fCerrada;FechaFin;IdRegistro"))},
                                {}};
        conciliaciones.anfitrion = QStringLiteral("BdApuntes");
        t.append(conciliaciones);
        DefTabla conciliados{QStringLiteral("AuxConciliados"), 1,
                             {C("IdRegistro", T::AutoInc, 0, nullptr, true),
                              C("pConciliacion", T::Entero, 0, nullptr, true), C("IdApunte", T::Entero, 0, nullptr, true),
                              C("fAjuste", T::Logico)},
                             {I("IndConciliadosApunte", QStringLiteral("IdApunte"), true),
                              I("IndConciliadosConciliacion", QStringLiteral("pConciliacion;IdApunte"))},
                             {}};
        conciliados.anfitrion = QStringLiteral("BdApuntes");
        t.append(conciliados);
        // Presupuestos (junto a los grupos): importes por contabilidad, año, mes y grupo;
        // reglas de cada grupo y modo de cada contabilidad. Contabilidades, grupos y
        // cuentas se guardan por su IdRegistro, que la reordenación no cambia.
        DefTabla presupuestos{QStringLiteral("AuxPresupuestos"), 1,
                              {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("IdConta", T::Entero, 0, nullptr, true),
                               C("IdGrupo", T::Entero, 0, nullptr, true), C("Anio", T::Entero, 0, nullptr, true),
                               C("Mes", T::Entero, 0, nullptr, true), C("Importe", T::Importe, 0, nullptr, true)},
                              {I("IndPresupuestos", QStringLiteral("IdConta;Anio;IdGrupo;Mes"), true)},
                              {}};
        presupuestos.anfitrion = QStringLiteral("BdGrupos");
        t.append(presupuestos);
        DefTabla reglasPresupuesto{QStringLiteral("AuxPresupuestoGrupos"), 1,
                                   {C("IdRegistro", T::AutoInc, 0, nullptr, true),
                                    C("IdConta", T::Entero, 0, nullptr, true), C("IdGrupo", T::Entero, 0, nullptr, true),
                                    C("fIngreso", T::Logico), C("fArrastre", T::Logico), C("Exceso", T::Entero)},
                                   {I("IndPresupuestoGrupos", QStringLiteral("IdConta;IdGrupo"), true)},
                                   {}};
        reglasPresupuesto.anfitrion = QStringLiteral("BdGrupos");
        t.append(reglasPresupuesto);
        DefTabla modos{QStringLiteral("AuxPresupuestoContas"), 1,
                       {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("IdConta", T::Entero, 0, nullptr, true),
                        C("Modo", T::Entero)},
                       {I("IndPresupuestoContas", QStringLiteral("IdConta"), true)},
                       {}};
        modos.anfitrion = QStringLiteral("BdGrupos");
        t.append(modos);
        // Colchón de cada cuenta para los avisos de la previsión (junto a las cuentas).
        DefTabla colchones{QStringLiteral("AuxPrevisionCuentas"), 1,
                           {C("IdRegistro", T::AutoInc, 0, nullptr, true), C("IdCuenta", T::Entero, 0, nullptr, true),
                            C("Colchon", T::Importe)},
                           {I("IndPrevisionCuentas", QStringLiteral("IdCuenta"), true)},
                           {}};
        colchones.anfitrion = QStringLiteral("BdCuentas");
        t.append(colchones);
        return t;
    }();
    return propias;
}

const DefTabla *DefinicionTabla(const QString &nombre)
{
    // Data tables are searched before auxiliary ones, and the first case-insensitive match wins.
    for (const QList<DefTabla> *lista : {&EsquemaTablas(), &TablasPropias()})
        for (const DefTabla &t : *lista)
            if (t.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

QString NombreTablaEsquema(const QString &nombre)
{
    const DefTabla *t = DefinicionTabla(nombre);
    // Returns the schema's spelling: "bdcuentas" gives "BdCuentas". An unknown name gives an empty
    // string.
    return t ? t->nombre : QString();
}

QStringList TablasConexionPrincipal()
{
    // Together with the agenda and configuration lists, this names each of the 14 tables of
    // EsquemaTablas exactly once. No auxiliary table appears in any of the three lists.
    return {QStringLiteral("BdApuntes"), QStringLiteral("BdContas"), QStringLiteral("BdCuentas"),
            QStringLiteral("BdGrupos"), QStringLiteral("BdTiposOperacion"), QStringLiteral("BdClases"),
            QStringLiteral("BdPeriodicos"), QStringLiteral("BdPeriodicosDet"), QStringLiteral("BdTraspasosPer"),
            QStringLiteral("BdTraspasosPerDet"), QStringLiteral("BdTiposPeriodicos")};
}

QStringList TablasConexionAgenda()
{
    return {QStringLiteral("BdAgenda"), QStringLiteral("BdGruposAgenda")};
}

QStringList TablasConexionConfiguracion()
{
    return {QStringLiteral("BdInformes")};
}

bool TipoCampoPorNombre(const QString &nombre, TipoCampo &tipo)
{
    // Keys are upper-case field names from EsquemaTablas only, so auxiliary table fields are not
    // found. When two tables share a name, the type of the first table listed is kept.
    static const QHash<QString, TipoCampo> tipos = [] {
        QHash<QString, TipoCampo> h;
        for (const DefTabla &t : EsquemaTablas())
            for (const DefCampo &c : t.campos)
                if (!h.contains(c.nombre.toUpper()))
                    h.insert(c.nombre.toUpper(), c.tipo);
        return h;
    }();
    QString clave = nombre.toUpper();
    auto it = tipos.constFind(clave);
    if (it == tipos.constEnd()) {
        // Columnas repetidas de una consulta: "IdRegistro_1".
        const int guion = clave.lastIndexOf(QLatin1Char('_'));
        bool esNumero = false;
        // Example: "IdRegistro_1" becomes "IDREGISTRO_1", the suffix "1" parses as a number and
        // "IDREGISTRO" is found. "Cuenta_x" fails because "X" is not a number, and a name starting
        // with '_' is rejected by guion > 0.
        if (guion > 0)
            clave.mid(guion + 1).toInt(&esNumero);
        if (!esNumero)
            return false;
        it = tipos.constFind(clave.left(guion));
        if (it == tipos.constEnd())
            return false;
    }
    // AutoInc is reported as Entero, so callers only ever see storage types.
    tipo = *it == TipoCampo::AutoInc ? TipoCampo::Entero : *it;
    return true;
}

// Returns statements that must run in order: the count table, its three triggers on BdApuntes,
// then the initial fill from rows already present.
QStringList SqlCrearRecuentos(const QString &esquema)
{
    const QString e = Prefijo(esquema);
    // Fixed key under which rows with a null pConta or pCuenta are counted, because Clave is NOT
    // NULL.
    const QString nulo = QStringLiteral("-9223372036854775807");
    // sumar creates the (clase, key) row with 1 or adds 1 to it. restar subtracts 1 and leaves a
    // row that reaches zero in place.
    auto sumar = [&](int clase, const QString &campo) {
        return QStringLiteral("INSERT INTO \"AuxRecuentos\" VALUES (%1, ifnull(NEW.\"%2\", %3), 1) "
                              "ON CONFLICT (\"Clase\", \"Clave\") DO UPDATE SET \"Apuntes\" = \"Apuntes\" + 1;")
            .arg(clase)
            .arg(campo, nulo);
    };
    auto restar = [&](int clase, const QString &campo) {
        return QStringLiteral("UPDATE \"AuxRecuentos\" SET \"Apuntes\" = \"Apuntes\" - 1 WHERE \"Clase\" = %1 "
                              "AND \"Clave\" = ifnull(OLD.\"%2\", %3);")
            .arg(clase)
            .arg(campo, nulo);
    };
    const QString conta = QStringLiteral("pConta"), cuenta = QStringLiteral("pCuenta");
    // Class 0 counts apuntes per pConta and class 1 per pCuenta. Example: inserting an apunte with
    // pConta 3 and pCuenta 7 adds 1 to (0, 3) and (1, 7). The update trigger runs both pairs
    // whenever either column is set; for an unchanged column, the subtraction and addition hit the
    // same key and cancel.
    return {
        QStringLiteral("CREATE TABLE %1\"AuxRecuentos\" (\"Clase\" INTEGER NOT NULL, \"Clave\" INTEGER NOT NULL, "
                       "\"Apuntes\" INTEGER NOT NULL, PRIMARY KEY (\"Clase\", \"Clave\")) WITHOUT ROWID")
            .arg(e),
        QStringLiteral("CREATE TRIGGER %1\"AuxApuntesAlta\" AFTER INSERT ON \"BdApuntes\" BEGIN %2 %3 END")
            .arg(e, sumar(0, conta), sumar(1, cuenta)),
        QStringLiteral("CREATE TRIGGER %1\"AuxApuntesBaja\" AFTER DELETE ON \"BdApuntes\" BEGIN %2 %3 END")
            .arg(e, restar(0, conta), restar(1, cuenta)),
        QStringLiteral("CREATE TRIGGER %1\"AuxApuntesCambio\" AFTER UPDATE OF \"pConta\", \"pCuenta\" ON "
                       "\"BdApuntes\" BEGIN %2 %3 %4 %5 END")
            .arg(e, restar(0, conta), sumar(0, conta), restar(1, cuenta), sumar(1, cuenta)),
        QStringLiteral("INSERT INTO %1\"AuxRecuentos\" SELECT 0, ifnull(\"pConta\", %2), count(*) FROM %1\"BdApuntes\" "
                       "GROUP BY 2")
            .arg(e, nulo),
        QStringLiteral("INSERT INTO %1\"AuxRecuentos\" SELECT 1, ifnull(\"pCuenta\", %2), count(*) FROM %1\"BdApuntes\" "
                       "GROUP BY 2")
            .arg(e, nulo),
    };
}

QStringList SqlCrearTabla(const DefTabla &def, const QString &esquema)
{
    // A table counts as grouped when it has a key list; among the shown definitions, only
    // BdApuntes does.
    const bool agrupada = !def.clavePrimaria.isEmpty();
    QStringList columnas;
    for (const DefCampo &c : def.campos) {
        // QStringList::contains is case-sensitive here, so the key names must match the field
        // spelling exactly.
        const bool enClave = def.clavePrimaria.contains(c.nombre);
        QString col = Identificador(c.nombre) + QLatin1Char(' ') +
                      (agrupada && c.tipo == T::AutoInc ? QStringLiteral("INTEGER") : TipoSql(c));
        // NOT NULL goes on required non-autoincrement fields, key fields, and IdRegistro of a
        // grouped table. The last one cannot be NULL, because no rowid would fill it in.
        if ((c.requerido && c.tipo != T::AutoInc) || enClave || (agrupada && c.tipo == T::AutoInc))
            col += QStringLiteral(" NOT NULL");
        columnas << col;
    }
    QString sufijo;
    // Example for BdApuntes: "IdRegistro" INTEGER NOT NULL, "pCuenta" INTEGER NOT NULL, "Fecha"
    // TEXT NOT NULL, ..., PRIMARY KEY ("pCuenta", "Fecha", "IdRegistro")) WITHOUT ROWID.
    if (agrupada) {
        QStringList clave;
        for (const QString &c : def.clavePrimaria)
            clave << Identificador(c);
        columnas << QStringLiteral("PRIMARY KEY (%1)").arg(clave.join(QStringLiteral(", ")));
        sufijo = QStringLiteral(" WITHOUT ROWID");
    }
    QStringList ordenes;
    ordenes << QStringLiteral("CREATE TABLE %1%2 (%3)%4")
                   .arg(Prefijo(esquema), Identificador(def.nombre), columnas.join(QStringLiteral(", ")), sufijo);
    // Ordinary and auxiliary indices are created without IF NOT EXISTS; this list targets a table
    // being created from scratch.
    for (const DefIndice &i : def.indices)
        ordenes << SqlIndice(def, i, esquema, false);
    for (const DefIndice &i : def.auxiliares)
        ordenes << SqlIndice(def, i, esquema, false);
    // Only BdApuntes gets AuxRecuentos and its triggers, after its indices.
    if (def.nombre == QStringLiteral("BdApuntes"))
        ordenes << SqlCrearRecuentos(esquema);
    // The counter comes last, so its initial value already sees any rows the table holds.
    if (agrupada)
        ordenes << SqlCrearContador(def, esquema);
    return ordenes;
}

QStringList SqlCrearContador(const DefTabla &def, const QString &esquema)
{
    const QString e = Prefijo(esquema);
    const QString tabla = Identificador(def.nombre);
    // The table name as a SQL string literal, such as 'BdApuntes', used to key AuxContador.
    const QString nombre = QLatin1Char('\'') + def.nombre + QLatin1Char('\'');
    // The counter table is shared by every grouped table, hence IF NOT EXISTS. The second
    // statement stores the larger of the table's highest IdRegistro and the stored value, so
    // rerunning it never lowers the counter: a maximum of 120 and a stored 150 keep 150. The
    // trigger raises Ultimo whenever an inserted IdRegistro exceeds it, including ids the caller
    // supplies.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1\"AuxContador\" (\"Tabla\" TEXT NOT NULL PRIMARY KEY, "
                       "\"Ultimo\" INTEGER NOT NULL) WITHOUT ROWID")
            .arg(e),
        QStringLiteral("INSERT OR REPLACE INTO %1\"AuxContador\" VALUES (%2, (SELECT max(ifnull(max(\"IdRegistro\"), 0), "
                       "ifnull((SELECT \"Ultimo\" FROM %1\"AuxContador\" WHERE \"Tabla\" = %2), 0)) FROM %1%3))")
            .arg(e, nombre, tabla),
        QStringLiteral("CREATE TRIGGER %1\"AuxContador%2\" AFTER INSERT ON %3 WHEN NEW.\"IdRegistro\" > "
                       "(SELECT \"Ultimo\" FROM \"AuxContador\" WHERE \"Tabla\" = %4) BEGIN UPDATE \"AuxContador\" "
                       "SET \"Ultimo\" = NEW.\"IdRegistro\" WHERE \"Tabla\" = %4; END")
            .arg(e, def.nombre, tabla, nombre),
    };
}

// ?1 is bound to the table name. InsertarFila reads Ultimo + 1 before the INSERT, and the
// AuxContador trigger then advances Ultimo to that id.
QString SqlSiguienteId()
{
    return QStringLiteral("SELECT \"Ultimo\" + 1 FROM \"AuxContador\" WHERE \"Tabla\" = ?1");
}

// Without IF NOT EXISTS, running this on a database that already has the index makes SQLite report
// an error.
QString SqlIndiceAuxiliar(const DefTabla &def, const DefIndice &indice, const QString &esquema)
{
    return SqlIndice(def, indice, esquema, false);
}

// IF NOT EXISTS makes this repeatable on a database that already has some or all of these indices.
QStringList SqlCrearAuxiliares(const DefTabla &def, const QString &esquema)
{
    QStringList ordenes;
    for (const DefIndice &i : def.auxiliares)
        ordenes << SqlIndice(def, i, esquema, true);
    return ordenes;
}

// Doubles any embedded double quote and wraps the result: a"b becomes "a""b".
QString Identificador(const QString &nombre)
{
    QString n = nombre;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace velquin
