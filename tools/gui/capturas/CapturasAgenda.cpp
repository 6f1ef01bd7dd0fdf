// Capturas de la agenda: la consulta (con y sin filtro por grupo), la edición
// de contactos y grupos, la elección del listado y la primera página de cada
// listado, sobre unos contactos de ejemplo.
#include <memory>
#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/informes/ListadosCatalogos.h"
#include "gui/agenda/TFormAgenda.h"
#include "gui/agenda/TFormEdAgenda.h"
#include "gui/agenda/TFormEdGruposAgenda.h"
#include "gui/agenda/TFormGruposAgenda.h"
#include "gui/agenda/TFormSelInformeAgenda.h"
#include "gui/comun/ComboBusqueda.h"

using namespace velquin;

namespace velquin::capturas {
// Saves a listing built from a report definition under the given name; the loop at the end of this
// file relies on it.
void GuardarPagina(tDefinicionInforme &definicion, const QString &nombre);
}

namespace {

// Fills the agenda database with five groups (IndGrupo 1 to 5) and twelve contacts. Each contact's
// pGrupo refers to one of those indexes.
void ContactosDeEjemplo(TFormDatos2 &d2)
{
    tUsoConexion uso(d2.DbAgenda);
    tConexion &db = d2.DbAgenda;
    // Deleting first means the groups shown are exactly the five inserted below.
    db.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda")); // sus grupos en lugar del de partida
    db.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo, Notas) VALUES "
                               "('Familia', 1, 'Padres, hermanos y primos.'), ('Amigos', 2, ''), "
                               "('Trabajo', 3, 'Compañeros de la oficina de Zaragoza.'), "
                               "('Servicios del hogar', 4, 'Avisos de averías: llamar por la mañana.'), ('Salud', 5, '')"));
    // Each row is one contact. Its grupo value must match an IndGrupo inserted above, and an empty
    // string stands for a field left blank.
    const struct {
        int grupo;
        const char *nombre, *direccion, *cp, *localidad, *provincia, *tfno1, *movil, *email, *web, *notas;
    } contactos[] = {
        {1, "Carmen García Ruiz", "Calle Mayor, 12, 3º B", "28013", "Madrid", "Madrid", "915 231 478", "611 204 877",
         "carmen.garcia@correo.es", "", "Cumpleaños el 14 de mayo.\nPrefiere que la llamen por la tarde."},
        {1, "José Antonio García Ruiz", "Avenida de la Constitución, 45", "41004", "Sevilla", "Sevilla", "954 218 330",
         "622 918 004", "joseantonio@correo.es", "", ""},
        {1, "Lucía Fernández Álvarez", "Plaza de España, 3", "50001", "Zaragoza", "Zaragoza", "976 300 121",
         "633 120 455", "lucia.fernandez@correo.es", "", "Madrina de Pablo."},
        {2, "Marta Jiménez Moreno", "Calle del Carmen, 8", "46002", "Valencia", "Valencia", "963 114 902",
         "644 872 310", "marta.jm@correo.es", "", ""},
        {2, "Sergio Muñoz Díaz", "Calle Real, 101", "29015", "Málaga", "Málaga", "", "655 331 780",
         "sergio.munoz@correo.es", "https://sergiomunoz.es", "Compañero del club de montaña."},
        {2, "Teresa Romero Alonso", "Calle Nueva, 27", "33003", "Oviedo", "Asturias", "985 207 611", "666 410 023",
         "teresa.romero@correo.es", "", ""},
        {3, "Alejandro Gutiérrez Sánchez", "Paseo de la Castellana, 95", "28046", "Madrid", "Madrid", "914 556 200",
         "677 120 998", "agutierrez@empresa.es", "https://empresa.es", "Jefe de proyecto."},
        {3, "Elena Hernández Gómez", "Calle Alfonso I, 17", "50003", "Zaragoza", "Zaragoza", "976 442 118", "",
         "ehernandez@empresa.es", "", ""},
        {4, "Fontanería Hermanos Ruiz", "Calle de la Paz, 4", "28012", "Madrid", "Madrid", "913 667 540", "688 230 114",
         "avisos@fontaneriaruiz.es", "https://fontaneriaruiz.es", "Urgencias 24 horas."},
        {4, "Electricidad Luz y Hogar", "Calle Toledo, 60", "28005", "Madrid", "Madrid", "912 001 348", "",
         "info@luzyhogar.es", "", ""},
        {5, "Centro de Salud Las Letras", "Calle de las Huertas, 29", "28014", "Madrid", "Madrid", "914 292 101", "",
         "", "", "Cita previa por teléfono de 8 a 15 h."},
        {5, "Clínica Dental Sonrisas", "Calle Atocha, 33", "28012", "Madrid", "Madrid", "913 690 775", "699 002 117",
         "citas@sonrisas.es", "https://sonrisas.es", ""},
    };
    // Values are bound as parameters ?1 to ?11 and converted from UTF-8 so accented text survives.
    // The country is written literally in the SQL.
    for (const auto &c : contactos)
        db.Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Direccion, CodPostal, Localidad, Provincia, "
                                   "Pais, Tfno1, Movil, Email, Web, Notas) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'España', ?7, ?8, ?9, ?10, ?11)"),
                    {c.grupo, QString::fromUtf8(c.nombre), QString::fromUtf8(c.direccion), QString::fromUtf8(c.cp),
                     QString::fromUtf8(c.localidad), QString::fromUtf8(c.provincia), QString::fromUtf8(c.tfno1),
                     QString::fromUtf8(c.movil), QString::fromUtf8(c.email), QString::fromUtf8(c.web),
                     QString::fromUtf8(c.notas)});
}

// Builds editor T in the given mode, forwarding any extra constructor arguments. It shows and
// saves the editor, then rejects it so the dialog closes through its cancel path; the object is
// destroyed on return.
template <typename T, typename... Args>
void Editor(ModoEdicion modo, const QString &nombre, Args... args)
{
    T v(modo, args...);
    v.show();
    capturas::Guardar(&v, nombre);
    v.reject();
}

} // namespace

// Capture group that works on a fresh data folder inside a temporary directory, which is removed
// when carpeta leaves scope. The clock is fixed to one moment so any date-dependent text comes out
// the same on every run.
VELQUIN_CAPTURAS(Agenda)
{
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    FijarAhora(QDateTime(QDate(2024, 3, 28), QTime(18, 30)));
    // The main data module is started before the second one is pointed at the same folder.
    // Contacts are inserted before the tables are opened, so the open tables hold them.
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    modulo->Iniciar();
    auto d2 = std::make_unique<TFormDatos2>();
    d2->FijarCarpetaDatos(datos);
    ContactosDeEjemplo(*d2);
    d2->TblAgenda.Abrir();
    d2->TblGruposAgenda.Abrir();

    {
        TFormAgenda v;
        v.resize(900, 520);
        // Positions the table on this contact before saving, so the capture shows that row as the
        // current one.
        d2->TblAgenda.Locate(QStringLiteral("Nombre"), QStringLiteral("Carmen García Ruiz"));
        capturas::Guardar(&v, QStringLiteral("TFormAgenda"));
        // Key 4 is the fourth inserted group, so the second image shows the list filtered to that
        // group's two contacts.
        v.LuGrupo()->FijarClave(4);
        capturas::Guardar(&v, QStringLiteral("TFormAgenda_filtro"));
        v.reject();
    }
    // Positions on the same contact again after the filtered view and before the contact editors
    // are built.
    d2->TblAgenda.Locate(QStringLiteral("Nombre"), QStringLiteral("Carmen García Ruiz"));
    // The add editor receives 2 as its extra argument, while the edit and delete editors receive
    // -1.
    Editor<TFormEdAgenda>(ModoEdicion::Anadir, QStringLiteral("TFormEdAgenda_anadir"), qint64(2));
    Editor<TFormEdAgenda>(ModoEdicion::Editar, QStringLiteral("TFormEdAgenda_editar"), qint64(-1));
    Editor<TFormEdAgenda>(ModoEdicion::Eliminar, QStringLiteral("TFormEdAgenda_eliminar"), qint64(-1));
    {
        TFormGruposAgenda v;
        d2->TblGruposAgenda.Locate(QStringLiteral("Grupo"), QStringLiteral("Servicios del hogar"));
        capturas::Guardar(&v, QStringLiteral("TFormGruposAgenda"));
        v.reject();
    }
    Editor<TFormEdGruposAgenda>(ModoEdicion::Editar, QStringLiteral("TFormEdGruposAgenda_editar"));
    {
        // The report choice window is saved with the detailed option selected.
        TFormSelInformeAgenda v(true);
        v.RbDetallado()->setChecked(true);
        capturas::Guardar(&v, QStringLiteral("TFormSelInformeAgenda"));
    }
    // Each entry pairs a listing type with the open table it reads and the name of its image.
    const struct {
        tListadoCatalogo tipo;
        tTabla *tabla;
        const char *nombre;
    } listados[] = {
        {tListadoCatalogo::AgendaResumido, &d2->TblAgenda, "QRAgendaRes"},
        {tListadoCatalogo::Agenda, &d2->TblAgenda, "QRAgenda"},
        {tListadoCatalogo::GruposAgenda, &d2->TblGruposAgenda, "QRGruposAgenda"},
    };
    for (const auto &l : listados) {
        auto listado = CrearListadoCatalogo(l.tipo, *l.tabla, true, false);
        capturas::GuardarPagina(*listado, QString::fromLatin1(l.nombre));
    }
    // Both modules are released explicitly, the second before the main one. The fixed clock is
    // then cleared with a null QDateTime before the temporary folder goes away.
    d2.reset();
    modulo.reset();
    FijarAhora(QDateTime());
}
