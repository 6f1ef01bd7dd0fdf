#pragma once
// Archivo de copias de seguridad: empaqueta una lista de ficheros en un
// archivo (uno o varios volúmenes) y los recupera. El contenido de cada
// fichero se parte en trozos de 16 384 bytes; cada trozo es una secuencia zlib
// completa o, si comprimido no cabe en 16 384 bytes, se guarda tal cual. Al
// leer se aceptan también las secciones antiguas "ECS" (LZRW1-KH).
//
// TBackupFile es lo común: códigos de error, sucesos, estado de la operación y
// las utilidades del formato. TBackupFileWriter escribe y TBackupFileReader lee.
//
// Los trozos son independientes: se comprimen (y descomprimen) en varios hilos,
// cada uno con su propio estado de zlib, y se escriben en orden, de modo que el
// archivo es idéntico byte a byte al de un solo hilo. Los sucesos se llaman
// siempre desde el hilo que llama a la operación.
#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velquin {

class TBackupFile;

using TProgressEvent = std::function<void(TBackupFile &sender, const QString &filename, int percent, bool &continuar)>;
using TNeedDiskEvent = std::function<void(TBackupFile &sender, quint16 diskId, bool &continuar)>;
using TRestoreFileEvent = std::function<void(TBackupFile &sender, QString &filename, qint32 fa, bool &doRestore)>;
using TBackupErrorEvent = std::function<void(TBackupFile &sender, qint32 error, const QString &errString)>;

// Entrada del archivo tal como se lista al comprobarlo.
struct tEntradaArchivo {
    QString nombre;             // nombre guardado (ruta completa en minúsculas)
    qint32 fecha = 0;           // fecha y hora empaquetadas (formato MS-DOS)
    qint64 bytes = 0;           // bytes que da al descomprimirlo
    bool listaFicheros = false; // la entrada "FILE:LIST"
};

class TBackupFile {
public:
    // Códigos de error que llegan a OnError.
    enum : qint32 { ErrorLectura = 1, ErrorEscritura = 4, ErrorCompresion = 6, ErrorTemporal = 7 };
    static constexpr int kTamanoTrozo = 16384;

    TBackupFile(const TBackupFile &) = delete;
    TBackupFile &operator=(const TBackupFile &) = delete;

    TProgressEvent OnProgress;
    TBackupErrorEvent OnError;
    // Hilos de compresión (0: uno por procesador). El archivo no depende de ello.
    int Hilos = 0;

    // --- Estado
    bool Busy() const { return m_ocupado; }
    qint32 ErrorCode() const { return m_error; }
    // Explicación del último error (qué fichero, qué nombre no vale...), vacía si no hay.
    QString DetalleError() const { return m_detalle; }
    // errno del fallo al escribir el archivo (0 si no se sabe).
    int ErrorSistema() const { return m_errorSistema; }
    int FicherosProcesados() const { return m_ficheros; }

    // Texto de cada código.
    static QString TextoError(qint32 codigo);
    // Fecha y hora empaquetadas (hora local) y su vuelta; fuera de 1980-2107 se ajusta.
    static qint32 FechaDos(const QDateTime &fecha);
    static QDateTime DesdeFechaDos(qint32 fecha);
    // Nombre del volumen n (2, 3...) de un archivo: la extensión cambia por tres cifras.
    static QString NombreVolumen(const QString &archivo, int volumen);

protected:
    TBackupFile() = default;
    ~TBackupFile() = default;

    // Una operación en curso: el componente queda ocupado y empieza sin error,
    // sin contadores y en el volumen dado.
    class tOperacion {
    public:
        tOperacion(TBackupFile &componente, quint16 volumen);
        ~tOperacion() { m_c.m_ocupado = false; }

    private:
        TBackupFile &m_c;
    };

    void Anotar(qint32 codigo, const QString &detalle);
    void AnotarEscritura(const QString &archivo, int numeroError);
    // Avisa del avance (porcentaje de lo procesado); cancelar detiene la operación.
    void Avance(const QString &fichero);
    // Cierre de la operación: avance del 100 %, el error si lo hubo y el resultado.
    bool Terminar();

    bool m_continuar = true;
    qint32 m_error = 0;
    QString m_detalle;
    qint64 m_total = 0;
    qint64 m_procesados = 0;
    int m_ficheros = 0;
    QString m_actual;
    quint16 m_volumen = 0;

private:
    bool m_ocupado = false;
    int m_errorSistema = 0;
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
