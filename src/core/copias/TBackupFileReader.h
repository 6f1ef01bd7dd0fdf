#pragma once
// Lectura del archivo de copias (ver TBackupFile.h): restauración y comprobación.
#include <memory>
#include <QList>
#include <QString>

#include "core/copias/CifradoCopia.h"
#include "core/copias/TBackupFile.h"

namespace velquin {

class TBackupFileReader : public TBackupFile {
public:
    TBackupFileReader() = default;
    ~TBackupFileReader() = default;

    // Pide el volumen siguiente. Sin él, el volumen tiene que estar junto al
    // primero (NombreVolumen) y, si falta, es un error de lectura.
    TNeedDiskEvent OnNeedDisk;
    // Cada fichero que se va a restaurar: puede cambiar el destino (dentro de
    // la carpeta) y decidir que no se restaure.
    TRestoreFileEvent OnRestoreFile;
    // Clave de un archivo cifrado (EsCopiaCifrada). Sin ella, o si no es la suya,
    // la lectura lanza ErrorVelquin antes de escribir nada.
    std::shared_ptr<tClaveCopia> ClaveCifrado;

    // true cuando el archivo se leyó hasta el final sin error ni cancelación.
    // Con la carpeta vacía, la de trabajo. Cada fichero va con su nombre (sin
    // carpetas) a la carpeta de destino y nunca se escribe fuera de ella.
    bool ExtractArchive(const QString &archivo, const QString &destino);
    // Lee todo el archivo y descomprime cada trozo sin escribir nada; deja la
    // lista de entradas. Informa como ExtractArchive.
    bool CheckArchive(const QString &archivo, QList<tEntradaArchivo> *entradas = nullptr);

private:
    struct tLectura;

    bool Leer(const QString &archivo, const QString &destino, bool soloComprobar, QList<tEntradaArchivo> *entradas);
    bool LeerEntrada(tLectura &l);
    bool CambiarVolumen(tLectura &l, const QString &enlace);
    bool PrepararDestino(tLectura &l, const QString &nombre, qint32 fecha, bool &restaurar);
    bool AbrirDestino(tLectura &l, const QString &ruta, qint32 fecha);
    void CerrarDestino(tLectura &l, bool completo);
    void Seccion(tLectura &l, bool descomprimir);
    bool BloqueEc2(tLectura &l, bool descomprimir);
    void VolcarListos(tLectura &l, bool todo);
    void SeccionEcs(tLectura &l, bool descomprimir);
    void Escribir(tLectura &l, const QByteArray &datos);
};

} // namespace velquin
