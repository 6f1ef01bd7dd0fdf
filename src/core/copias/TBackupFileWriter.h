#pragma once
// Escritura del archivo de copias (ver TBackupFile.h).
#include <functional>
#include <memory>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/copias/CifradoCopia.h"
#include "core/copias/TBackupFile.h"

class QTemporaryFile;

namespace velquin {

namespace archivo {
struct tTrozo;
}

enum TBackupMode { bmAll, bmIncremental };

class TBackupFileWriter : public TBackupFile {
public:
    TBackupFileWriter() = default;
    ~TBackupFileWriter() = default;

    TBackupMode BackupMode() const { return m_modo; }
    void SetBackupMode(TBackupMode modo); // bmIncremental activa también SetArchiveFlag
    // Tamaño máximo de cada volumen (0: un solo volumen). Los siguientes se
    // crean junto al primero con NombreVolumen.
    qint32 MaxSize = 0;
    bool SetArchiveFlag = false;
    // Guarda primero la entrada "FILE:LIST" con la fecha y el tamaño de cada fichero.
    bool SaveFileID = false;
    // Ficheros que no se archivan aunque coincidan con la máscara.
    std::function<bool(const QString &ruta)> ExcluirFichero;
    // Apertura de los ficheros que se archivan (descriptor, -1 si falla) y su
    // cierre; por omisión open/close. Sirve para leer bajo los bloqueos de otro.
    std::function<int(const QString &ruta)> AbrirEntrada;
    std::function<void(int descriptor)> CerrarEntrada;
    // Con clave, el archivo se escribe cifrado (ver CifradoCopia.h) con estos parámetros.
    std::shared_ptr<tClaveCopia> ClaveCifrado;
    tParametrosCifrado ParametrosCifrado;

    // Cada especificación es una ruta con comodines, con " /s" para incluir
    // las subcarpetas. true cuando todos los ficheros se archivaron y se
    // escribió la marca final.
    bool CreateArchive(const QStringList &especificaciones, const QString &archivo);

private:
    struct tFicheroLista {
        QString ruta;   // ruta real para abrirlo
        QString nombre; // nombre guardado: ruta completa en minúsculas
    };
    struct tListado {
        QString propio; // el propio archivo, que no se archiva
        QList<tFicheroLista> ficheros;
        QSet<QString> vistos;
    };
    struct tEscritura;

    void EmpezarCifrado(tEscritura &e);
    void Expandir(const QString &especificacion, tListado &listado) const;
    bool Admitir(const QString &ruta, const tListado &listado) const;
    std::unique_ptr<QTemporaryFile> GuardarListaFicheros(QList<tFicheroLista> &lista);
    void ArchivarFichero(tEscritura &e, const tFicheroLista &f);
    void EscribirContenido(tEscritura &e, int fd, qint64 quedan, const QString &ruta);
    void LeerAdelantado(tEscritura &e, int fd, qint64 &quedan, const QString &ruta);
    bool EscribirTrozo(tEscritura &e, const archivo::tTrozo &t, const QString &ruta);
    bool SiguienteVolumen(tEscritura &e);
    int AbrirFichero(const QString &ruta) const;
    void CerrarFichero(int fd) const;

    TBackupMode m_modo = bmAll;
};

} // namespace velquin
