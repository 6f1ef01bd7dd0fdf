/*
 * Sets up the agenda data module: one connection that holds the agenda table and the group table,
 * with the group table registered as the lookup for the agenda's group field, plus a single
 * process-wide pointer to the latest instance. The constructor copies the data folder from the
 * main data module when one exists, so creating the main module first saves a later
 * FijarCarpetaDatos call. The destructor closes the connection before releasing the pointer.
 */
#include "core/datos/ModuloDatos2.h"

#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

// The function-local static is the one shared slot; returning it by reference lets the constructor
// and destructor assign it.
TFormDatos2 *&Instancia()
{
    static TFormDatos2 *instancia = nullptr;
    return instancia;
}

} // namespace

TFormDatos2 *FormDatos2()
{
    return Instancia();
}

TFormDatos2::TFormDatos2(QObject *parent)
    : QObject(parent),
      DbAgenda(QStringLiteral("DbAgenda")),
      TblAgenda(DbAgenda, QStringLiteral("BdAgenda"), QStringLiteral("TblAgenda")),
      TblGruposAgenda(DbAgenda, QStringLiteral("BdGruposAgenda"), QStringLiteral("TblGruposAgenda"))
{
    DbAgenda.FijarTablas(TablasConexionAgenda());
    TblAgenda.FijarIndice(QStringLiteral("IndAgenda"));
    TblGruposAgenda.FijarIndice(QStringLiteral("IndGrupo"));
    TblAgenda.AnadirBusqueda(QStringLiteral("sGrupo"), QStringLiteral("pGrupo"), QStringLiteral("BdGruposAgenda"),
                             QStringLiteral("IndGrupo"), QStringLiteral("Grupo"), QStringLiteral("Grupo"));
    if (TFormDatos *d = FormDatos())
        DbAgenda.FijarCarpeta(d->CarpetaDatos());
    Instancia() = this;
}

TFormDatos2::~TFormDatos2()
{
    DbAgenda.Cerrar();
    // A newer instance may have taken the slot, so it is cleared only while it still points here.
    if (Instancia() == this)
        Instancia() = nullptr;
}

void TFormDatos2::FijarCarpetaDatos(const QString &carpeta)
{
    DbAgenda.FijarCarpeta(carpeta);
}

void TFormDatos2::CerrarBaseDatos()
{
    DbAgenda.Cerrar();
}

} // namespace velquin
