#pragma once
// Archivo de copias de seguridad: empaqueta una lista de ficheros en un
// archivo (uno o varios volúmenes) y los recupera. El contenido de cada
// fichero se parte en trozos de 16 384 bytes; cada trozo es una secuencia zlib
// completa o, si comprimido no cabe en 16 384 bytes, se guarda tal cual. Al
// leer se aceptan también las secciones antiguas "ECS" (LZRW1-KH).
//
// Los trozos son independientes: se comprimen (y descomprimen) en varios hilos,
// cada uno con su propio estado de zlib, y se escriben en orden, de modo que el
// archivo es idéntico byte a byte al de un solo hilo. Los sucesos se llaman
// siempre desde el hilo que llama a CreateArchive o ExtractArchive.
#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace velquin {

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

class TBackupFile;

using TProgressEvent = std::function<void(TBackupFile &sender, const QString &filename, int percent, bool &continuar)>;
using TNeedDiskEvent = std::function<void(TBackupFile &sender, quint16 diskId, bool &continuar)>;
using TRestoreFileEvent = std::function<void(TBackupFile &sender, QString &filename, qint32 fa, bool &doRestore)>;
using TBackupErrorEvent = std::function<void(TBackupFile &sender, qint32 error, const QString &errString)>;

// Entrada del archivo tal como se lista al comprobarlo.
struct tEntradaArchivo {
    QString nombre;      // nombre guardado (ruta completa en minúsculas)
    qint32 fecha = 0;    // fecha y hora empaquetadas (formato MS-DOS)
    qint64 bytes = 0;    // bytes que da al descomprimirlo
    bool listaFicheros = false; // la entrada "FILE:LIST"
};

class TBackupFile {
public:
    // Códigos de error que llegan a OnError.
    enum : qint32 { ErrorLectura = 1, ErrorEscritura = 4, ErrorCompresion = 6, ErrorTemporal = 7 };
    static constexpr int kTamanoTrozo = 16384;
    static inline const QString kNombreStream = QStringLiteral(":STREAM");

    TBackupFile() = default;
    TBackupFile(const TBackupFile &) = delete;
    TBackupFile &operator=(const TBackupFile &) = delete;

    // --- Propiedades publicadas
    QString Version() const { return QStringLiteral("3.00"); }
    void SetVersion(const QString &) {}
    QString BackupTitle;
    TBackupMode BackupMode() const { return m_modo; }
    void SetBackupMode(TBackupMode modo); // bmIncremental activa también SetArchiveFlag
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    qint32 MaxSize = 0;
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TBackupErrorEvent OnError;

    // --- Propios de esta versión
    // Hilos de compresión (0: uno por procesador). El archivo no depende de ello.
    int Hilos = 0;
    // Secuencias de ":STREAM" (no se cierran): una para escribir y otra para leer.
    QIODevice *StreamEscritura = nullptr;
    QIODevice *StreamLectura = nullptr;
    // Carpeta del fichero temporal de la lista de ficheros (vacía: la del sistema).
    QString CarpetaTemporal;
    // Ficheros que no se archivan aunque coincidan con la máscara.
    std::function<bool(const QString &ruta)> ExcluirFichero;
    // Apertura de los ficheros que se archivan (descriptor, -1 si falla) y su
    // cierre; por omisión open/close. Sirve para leer bajo los bloqueos de otro.
    std::function<int(const QString &ruta)> AbrirEntrada;
    std::function<void(int descriptor)> CerrarEntrada;

    // --- Operaciones
    // true cuando todos los ficheros se archivaron y se escribió la marca final.
    bool CreateArchive(const QStringList &especificaciones, const QString &archivo);
    // true cuando el archivo se leyó hasta el final sin error ni cancelación.
    // Con la carpeta vacía, la de trabajo. Solo se escribe dentro de la carpeta.
    bool ExtractArchive(const QString &archivo, const QString &destino);
    // Lee todo el archivo y descomprime cada trozo sin escribir nada; deja la
    // lista de entradas. Informa como ExtractArchive.
    bool CheckArchive(const QString &archivo, QList<tEntradaArchivo> *entradas = nullptr);

    // --- Estado
    bool Busy() const { return m_ocupado; }
    qint32 ErrorCode() const { return m_error; }
    // Explicación del último error (qué fichero, qué nombre no vale...), vacía si no hay.
    QString DetalleError() const { return m_detalle; }
    // errno del fallo al escribir el archivo (0 si no se sabe).
    int ErrorSistema() const { return m_errorSistema; }
    qint64 TotalBytes() const { return m_total; }
    qint64 BytesProcesados() const { return m_procesados; }
    int FicherosProcesados() const { return m_ficheros; }
    QString FicheroActual() const { return m_actual; }
    quint16 VolumenActual() const { return m_volumen; }

    // Texto de cada código.
    static QString TextoError(qint32 codigo);
    // Fecha y hora empaquetadas (hora local) y su vuelta; fuera de 1980-2107 se ajusta.
    static qint32 FechaDos(const QDateTime &fecha);
    static QDateTime DesdeFechaDos(qint32 fecha);
    // Nombre del volumen n (2, 3...) de un archivo: la extensión cambia por tres cifras.
    static QString NombreVolumen(const QString &archivo, int volumen);

    // Uso interno de la implementación.
    struct Estado;

private:
    void Anotar(qint32 codigo, const QString &detalle);
    void AnotarEscritura(const QString &archivo, int numeroError);
    void Informar();
    bool Leer(const QString &archivo, const QString &destino, bool soloComprobar, QList<tEntradaArchivo> *entradas);

    TBackupMode m_modo = bmAll;
    bool m_ocupado = false;
    bool m_continuar = true;
    qint32 m_error = 0;
    int m_errorSistema = 0;
    QString m_detalle;
    qint64 m_total = 0;
    qint64 m_procesados = 0;
    int m_ficheros = 0;
    QString m_actual;
    quint16 m_volumen = 0;
};

// Descomprime un bloque LZRW1-KH de las secciones antiguas; false si está mal
// formado o daría más de `maximo` bytes.
bool DescomprimirLzrw1kh(const unsigned char *entrada, qint64 longitud, QByteArray &salida,
                         qint64 maximo = 4 * 1024 * 1024);

// Atributo de archivo (cambiado desde la última copia): Linux no lo tiene y se
// imita con un atributo extendido que guarda la fecha y el tamaño archivados.
bool TieneAtributoArchivo(const QString &ruta);
bool QuitarAtributoArchivo(const QString &ruta);

} // namespace velquin
