#pragma once
// Informe preparado: la lista de páginas que produce el motor de bandas, cada
// una con sus elementos de dibujo (textos, líneas y cajas) en milímetros desde
// la esquina superior izquierda del papel. Es lo que pinta la vista previa, lo
// que va a la impresora y al PDF, lo que se guarda en un fichero ".qrp" y de
// donde sale el CSV de las filas de detalle.
//
// Cada página guarda sus elementos codificados en pocos bytes; se decodifican
// al pintarla. Así la memoria crece con las páginas y no con copias de datos.
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velquin {

// Banda de la que sale un elemento.
enum class tBanda : quint8 {
    CabeceraPagina = 0,
    Titulo = 1,
    CabeceraColumnas = 2,
    CabeceraGrupo = 3,
    Detalle = 4,
    PieGrupo = 5,
    Resumen = 6,
    PiePagina = 7,
    Apertura = 8, // una vez, tras el título de la primera página (el saldo anterior de un extracto)
};
constexpr int kNumBandas = 9;

enum tAlineacion : quint8 { AlIzquierda = 0, AlDerecha = 1, AlCentro = 2 };

// Estilo de texto de un informe (la familia es la del documento).
struct tEstiloTexto {
    double puntos = 9.0;
    bool negrita = false;
    bool cursiva = false;
    bool operator==(const tEstiloTexto &) const = default;
};

struct tElementoPagina {
    enum Tipo : quint8 { Texto = 0, Linea = 1, Caja = 2 };
    // Lo que lleva el CSV de un texto: el texto mostrado, otro texto (el entero
    // cuando el mostrado se recortó) o un número sin símbolo ni separador de miles.
    enum Csv : quint8 { CsvTexto = 0, CsvPropio = 1, CsvNumero = 2 };
    Tipo tipo = Texto;
    Csv csv = CsvTexto;
    quint8 estilo = 0;              // índice en los estilos del documento
    quint8 alineacion = AlIzquierda;
    tBanda banda = tBanda::Detalle;
    qint16 columna = -1;            // columna del CSV (textos de detalle), -1 ninguna
    qint32 registro = -1;           // número de la fila de detalle (desde 0), -1 fuera del detalle
    // Texto: caja del texto. Línea: de (x, y) a (x + ancho, y + alto). Caja: el rectángulo.
    double x = 0, y = 0, ancho = 0, alto = 0;
    QString texto;
    QString valorCsv; // con CsvPropio o CsvNumero
    QString TextoCsv() const { return csv == CsvTexto ? texto : valorCsv; }
};

// Resolución de las posiciones guardadas: centésimas de milímetro.
constexpr double kResolucionMm = 100.0;
// Mayor medida que cabe en una posición guardada.
constexpr double kMaximoMm = 655.35;

class tPaginaInforme {
public:
    // Añade un elemento, desplazado (dx, dy) mm; las medidas se redondean a la centésima de milímetro.
    void Anadir(const tElementoPagina &e, double dx = 0, double dy = 0);
    int NumElementos() const { return m_num; }
    QVector<tElementoPagina> Elementos() const;
    const QByteArray &Datos() const { return m_datos; }
    // Página a partir de sus bytes; false si no se pueden decodificar enteros.
    // `conValores`: los textos pueden llevar su valor del CSV (formato 2 en adelante).
    static bool DesdeDatos(const QByteArray &datos, int numElementos, int numEstilos, tPaginaInforme *pagina,
                           bool conValores = true);

private:
    QByteArray m_datos;
    int m_num = 0;
};

class tDocumentoInforme {
public:
    QString titulo;                                     // título del informe (vista previa, impresión)
    QString familia = QStringLiteral("Liberation Sans");
    double anchoPapel = 210.0;                          // A4 vertical, en mm
    double altoPapel = 297.0;
    QVector<tEstiloTexto> estilos;
    QStringList columnas;                               // cabecera del CSV de las filas de detalle

    int NumPaginas() const { return int(m_paginas.size()); }
    const tPaginaInforme &Pagina(int indice) const { return m_paginas.at(size_t(indice)); }
    void AnadirPagina(tPaginaInforme pagina) { m_paginas.push_back(std::move(pagina)); }
    void QuitarPaginas() { m_paginas.clear(); }

    // Fichero ".qrp" del programa. Guardar lanza EErrorES si no se puede
    // escribir (el fichero anterior queda intacto); Cargar lanza ErrorVelquin con
    // un mensaje en español si el fichero no es un informe, está dañado o cortado.
    void Guardar(const QString &ruta) const;
    static tDocumentoInforme Cargar(const QString &ruta);
    QByteArray Serializar() const;
    static tDocumentoInforme Deserializar(const QByteArray &datos);

    // Filas en CSV (UTF-8): la cabecera con las columnas y una fila por registro
    // (los de detalle y las líneas de saldo de los extractos); el separador es ";"
    // donde la coma es el separador decimal. Los textos van enteros y los importes
    // como números; un texto que empieza por =, +, -, @, tabulador o retorno lleva
    // delante una comilla simple para que la hoja de cálculo no lo tome por fórmula.
    QByteArray Csv() const;
    void GuardarCsv(const QString &ruta) const;

private:
    std::vector<tPaginaInforme> m_paginas;
};

} // namespace velquin
