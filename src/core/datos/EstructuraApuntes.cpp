#include "core/datos/EstructuraApuntes.h"

#include <QFile>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/ErroresBd.h"
#include "core/bd/Esquema.h"

namespace velquin {

bool ConvertirApuntesAgrupadosPorCuenta(const QString &carpeta)
{
    const DefTabla &def = *DefinicionTabla(QStringLiteral("BdApuntes"));
    tConexion db(QStringLiteral("ConversionApuntes"));
    db.FijarCarpeta(carpeta);
    db.FijarTablas({def.nombre});
    db.FijarComprobacionTablas(false);
    const QString ruta = db.RutaTabla(def.nombre);
    if (!QFile::exists(ruta))
        return false;
    {
        tUsoConexion uso(db);
        // Solo desde la estructura anterior; las más antiguas las sube antes su propio paso.
        if (db.VersionEstructura(def.nombre) != kVersionApuntesAgrupados - 1)
            return false;
    }
    db.Cerrar();

    // Sin copia propia: la transacción deshace un fallo a medias, y la actualización
    // de la estructura que llama a este paso ya guarda la carpeta y la devuelve entera.
    {
        tUsoConexion uso(db);
        tTransaccion t(db);
        const qint64 antes = db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
        qint64 mayor = db.ValorUnico(QStringLiteral("SELECT ifnull(max(IdRegistro), 0) FROM BdApuntes")).toLongLong();
        if (db.ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toLongLong() > 0)
            mayor = qMax(mayor, db.ValorUnico(QStringLiteral("SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE "
                                                             "name = 'BdApuntes'"))
                                    .toLongLong());
        // Fuera los índices, recuentos y disparadores de la estructura anterior.
        QStringList objetos;
        {
            tSentencia s(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE tbl_name IN ('BdApuntes', "
                                            "'AuxRecuentos') AND type IN ('index', 'trigger') AND name NOT LIKE 'sqlite_%'"));
            while (s.Paso())
                objetos << QStringLiteral("DROP %1 %2").arg(s.Texto(0).toUpper(), Identificador(s.Texto(1)));
        }
        for (const QString &o : std::as_const(objetos))
            db.Ejecutar(o);
        db.Ejecutar(QStringLiteral("DROP TABLE IF EXISTS AuxRecuentos"));
        db.Ejecutar(QStringLiteral("ALTER TABLE BdApuntes RENAME TO BdApuntesAnterior"));

        // Tabla nueva, llenada en el orden de su clave, y después sus índices.
        const QStringList ordenes = SqlCrearTabla(def);
        db.Ejecutar(ordenes.first());
        QStringList campos, valores;
        for (const DefCampo &c : def.campos) {
            campos << Identificador(c.nombre);
            // La clave no admite nulos: sin cuenta es la cuenta 0 ("ninguna"), sin fecha, ''.
            if (c.nombre == QStringLiteral("pCuenta"))
                valores << QStringLiteral("ifnull(\"pCuenta\", 0)");
            else if (c.nombre == QStringLiteral("Fecha"))
                valores << QStringLiteral("ifnull(\"Fecha\", '')");
            else
                valores << Identificador(c.nombre);
        }
        db.Ejecutar(QStringLiteral("INSERT INTO BdApuntes (%1) SELECT %2 FROM BdApuntesAnterior "
                                   "ORDER BY 3, 7, 1")
                        .arg(campos.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
        db.Ejecutar(QStringLiteral("DROP TABLE BdApuntesAnterior"));
        for (int i = 1; i < ordenes.size(); ++i)
            db.Ejecutar(ordenes[i]);
        db.Ejecutar(QStringLiteral("UPDATE AuxContador SET Ultimo = max(Ultimo, ?1) WHERE Tabla = 'BdApuntes'"), {mayor});
        if (db.ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toLongLong() > 0)
            db.Ejecutar(QStringLiteral("DELETE FROM sqlite_sequence WHERE name IN ('BdApuntes', 'BdApuntesAnterior')"));
        const qint64 despues = db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
        if (despues != antes)
            throw ErrorVelquin(QStringLiteral("La conversión de los apuntes perdería registros (%1 de %2).")
                                   .arg(despues)
                                   .arg(antes));
        db.FijarVersionEstructura(def.nombre, kVersionApuntesAgrupados);
        t.Confirmar();
    }
    db.Cerrar();
    return true;
}

} // namespace velquin
