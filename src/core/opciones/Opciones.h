#pragma once
// Opciones del programa: un registro de 12 704 bytes que es copia exacta del
// fichero "VelquinCasa.opc" (enteros little-endian, textos con un byte de
// longitud y caracteres Windows-1252). Aquí también: la moneda alternativa, el
// formato de los importes, la información para la calculadora y la carpeta Temp.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include "core/comun/Dinero.h"

namespace velquin {

constexpr int kTamanyoOpciones = 12704;

// Posiciones de los campos dentro del registro.
namespace PosOpc {
constexpr int EstadoVentana = 0;
constexpr int AnchoVentana = 1;
constexpr int AltoVentana = 3;
constexpr int IzquierdaVentana = 5;
constexpr int ArribaVentana = 7;
constexpr int ContaFiltroApuntes = 59;
constexpr int Reservado63 = 63;
constexpr int Reservado67 = 67;
constexpr int CarpetaCopias = 71;          // texto de 255
constexpr int FechaUltimaCopia = 327;      // fecha
constexpr int HayFechaUltimaCopia = 335;
constexpr int PresentarMonedaAlternativa = 336;
constexpr int RecordarVentanas = 337;
constexpr int MonedaIniciada = 338;
constexpr int SimboloMonedaAlternativa = 339; // texto de 6
constexpr int DecimalesMonedaAlternativa = 346;
constexpr int FactorMonedaAlternativa = 350;
constexpr int CifrarCopias = 358;          // byte (antes reservado, a 0)
// Historial de cambios (antes reservados, a 0: 0 vale lo de siempre).
constexpr int HistorialAcciones = 359;     // palabra: acciones que se guardan
constexpr int HistorialDias = 361;         // palabra: días que se guardan
constexpr int PapeleraDias = 363;          // palabra: días en la papelera (365 y 366 libres)
constexpr int BloqueApuntes = 858;
constexpr int BloqueContas = 2464;
constexpr int BloqueCuentas = 3209;
constexpr int BloqueGrupos = 3954;
constexpr int NotasIniciadas = 4699;
constexpr int NotasApuntes = 4700;
constexpr int Reservado4701 = 4701;
constexpr int NotasContas = 4702;
constexpr int NotasCuentas = 4703;
constexpr int NotasGrupos = 4704;
constexpr int NotasClases = 4705;
constexpr int NotasPeriodicos = 4706;
constexpr int NotasTraspasosPeriodicos = 4707;
constexpr int NotasAgenda = 4708;
constexpr int NotasGruposAgenda = 4709;
constexpr int FechaHoyApuntes = 5205;
constexpr int TipoOperacionApuntes = 5206;
constexpr int AvisoMonedaAlArrancar = 5210;
constexpr int AvisoMonedaMostrado = 5211;
constexpr int GraficoMensual = 5212;
constexpr int GraficoGrupos = 5388;
constexpr int BloqueCuadroCalculo = 5564;
constexpr int BloqueClases = 6309;
constexpr int MostrarBarraPrincipal = 7054;
constexpr int ContaApuntes = 7055;
constexpr int CuentaApuntes = 7059;
constexpr int Color7063 = 7063;
constexpr int Color7077 = 7077;
constexpr int ClaseApuntes = 7091;
constexpr int GrupoApuntes = 7095;
constexpr int Reservado7099 = 7099;
constexpr int ReordenarBasesDatos = 7101;
constexpr int Color7102 = 7102;
constexpr int Color7116 = 7116;
constexpr int Color7130 = 7130;
constexpr int BloquePeriodicos = 7144;
constexpr int BloquePendientes = 7889;
constexpr int BloqueTraspasosPeriodicos = 8634;
constexpr int BloqueTraspasosPendientes = 9379;
constexpr int FechaHoyTraspasos = 10124;
constexpr int ContaTraspasos = 10125;
constexpr int CuentaOrigenTraspasos = 10129;
constexpr int CuentaDestinoTraspasos = 10133;
constexpr int ConceptoTraspasos = 10137;   // texto de 50
constexpr int DiasTraspaso = 10188;
constexpr int FechaHoyPeriodicos = 10192;
constexpr int TipoPeriodo = 10193;
constexpr int Frecuencia = 10197;
constexpr int DiasTraspasoPeriodico = 10201;
constexpr int FiltrarAnyoActual = 10205;
constexpr int FechaEnNombreCopia = 10206;
constexpr int BloqueAgenda = 10207;
constexpr int BloqueGruposAgenda = 10952;
constexpr int RecordatorioCopia = 11697;
constexpr int DiasRecordatorio = 11698;
constexpr int CarpetaDatos = 11702;        // texto de 255
constexpr int BloqueCalculadora = 11958;
constexpr int ArrancarEnBandeja = 12703;
} // namespace PosOpc

// Color de 4 bytes: rojo, verde, azul y un cuarto byte a 0.
struct tColorOpciones {
    quint8 rojo = 0;
    quint8 verde = 0;
    quint8 azul = 0;
    quint8 extra = 0;
    bool operator==(const tColorOpciones &) const = default;
};
inline constexpr tColorOpciones kBlancoOpciones{255, 255, 255, 0};

// Vista de un bloque de ventana a partir de una posición del registro.
class tBloqueVentana {
public:
    static constexpr int kColumnas = 91;
    // Posiciones dentro del bloque.
    static constexpr int kGuardado = 0;
    static constexpr int kAltoPanelInfo = 1;
    static constexpr int kColumnasGuardadas = 3;
    static constexpr int kAnchosColumnas = 4;
    static constexpr int kEstado = 186;
    static constexpr int kAncho = 187;
    static constexpr int kAlto = 189;
    static constexpr int kIzquierda = 191;
    static constexpr int kArriba = 193;

    tBloqueVentana(QByteArray &datos, int base) : m_datos(&datos), m_base(base) {}
    int Base() const { return m_base; }

    bool Guardado() const;
    void FijarGuardado(bool valor);
    quint16 AltoPanelInfo() const;
    void FijarAltoPanelInfo(quint16 valor);
    bool ColumnasGuardadas() const;
    void FijarColumnasGuardadas(bool valor);
    // Ancho de la columna 0 a 90; fuera de rango, 0 (y no se escribe).
    quint16 AnchoColumna(int columna) const;
    void FijarAnchoColumna(int columna, quint16 ancho);
    quint8 Estado() const;          // 0 normal, 2 maximizada
    void FijarEstado(quint8 valor);
    quint16 Ancho() const;
    void FijarAncho(quint16 valor);
    quint16 Alto() const;
    void FijarAlto(quint16 valor);
    quint16 Izquierda() const;
    void FijarIzquierda(quint16 valor);
    quint16 Arriba() const;
    void FijarArriba(quint16 valor);

private:
    QByteArray *m_datos;
    int m_base;
};

// Vista de un bloque de gráfico. Los indicadores se escriben 0 o 255 y
// cualquier valor distinto de 0 se lee como cierto.
class tBloqueGrafico {
public:
    static constexpr int kGuardado = 0;
    static constexpr int kVista3D = 1;
    static constexpr int kEtiquetasVisibles = 2;
    static constexpr int kLeyendaVisible = 3;
    static constexpr int kTituloVisible = 4;
    static constexpr int kPieVisible = 5;
    static constexpr int kColorPorPunto = 6;
    static constexpr int kEjeIzquierdo = 7;
    static constexpr int kEjeDerecho = 8;
    static constexpr int kEjeSuperior = 9;
    static constexpr int kEjeInferior = 10;
    static constexpr int kTodoEnUnaPagina = 11;
    static constexpr int kTipoSerie = 12;
    static constexpr int kEstiloBarra = 13;
    static constexpr int kAlineacionLeyenda = 14;
    static constexpr int kEstiloLeyenda = 15;
    static constexpr int kOpcionPropia = 16;
    // Byte libre del bloque: el gráfico de totales presenta también las categorías
    // sin movimientos (0, lo de siempre en un bloque nuevo: no las presenta).
    static constexpr int kConSinMovimientos = 17;
    static constexpr int kEstado = 117;
    static constexpr int kAncho = 118;
    static constexpr int kAlto = 120;
    static constexpr int kIzquierda = 122;
    static constexpr int kArriba = 124;

    // Tipos de serie.
    enum : quint8 { SerieBarras = 0, SerieAreas = 1, SerieLineas = 2, SeriePuntos = 3, SerieTarta = 4 };

    tBloqueGrafico(QByteArray &datos, int base) : m_datos(&datos), m_base(base) {}
    int Base() const { return m_base; }

    bool Guardado() const { return Indicador(kGuardado); }
    void FijarGuardado(bool v) { FijarIndicador(kGuardado, v); }
    bool Vista3D() const { return Indicador(kVista3D); }
    void FijarVista3D(bool v) { FijarIndicador(kVista3D, v); }
    bool EtiquetasVisibles() const { return Indicador(kEtiquetasVisibles); }
    void FijarEtiquetasVisibles(bool v) { FijarIndicador(kEtiquetasVisibles, v); }
    bool LeyendaVisible() const { return Indicador(kLeyendaVisible); }
    void FijarLeyendaVisible(bool v) { FijarIndicador(kLeyendaVisible, v); }
    bool TituloVisible() const { return Indicador(kTituloVisible); }
    void FijarTituloVisible(bool v) { FijarIndicador(kTituloVisible, v); }
    bool PieVisible() const { return Indicador(kPieVisible); }
    void FijarPieVisible(bool v) { FijarIndicador(kPieVisible, v); }
    bool ColorPorPunto() const { return Indicador(kColorPorPunto); }
    void FijarColorPorPunto(bool v) { FijarIndicador(kColorPorPunto, v); }
    bool EjeIzquierdoVisible() const { return Indicador(kEjeIzquierdo); }
    void FijarEjeIzquierdoVisible(bool v) { FijarIndicador(kEjeIzquierdo, v); }
    bool EjeDerechoVisible() const { return Indicador(kEjeDerecho); }
    void FijarEjeDerechoVisible(bool v) { FijarIndicador(kEjeDerecho, v); }
    bool EjeSuperiorVisible() const { return Indicador(kEjeSuperior); }
    void FijarEjeSuperiorVisible(bool v) { FijarIndicador(kEjeSuperior, v); }
    bool EjeInferiorVisible() const { return Indicador(kEjeInferior); }
    void FijarEjeInferiorVisible(bool v) { FijarIndicador(kEjeInferior, v); }
    bool TodoEnUnaPagina() const { return Indicador(kTodoEnUnaPagina); }
    void FijarTodoEnUnaPagina(bool v) { FijarIndicador(kTodoEnUnaPagina, v); }
    bool OpcionPropia() const { return Indicador(kOpcionPropia); }
    void FijarOpcionPropia(bool v) { FijarIndicador(kOpcionPropia, v); }
    bool ConSinMovimientos() const { return Indicador(kConSinMovimientos); }
    void FijarConSinMovimientos(bool v) { FijarIndicador(kConSinMovimientos, v); }

    quint8 TipoSerie() const { return Byte(kTipoSerie); }
    void FijarTipoSerie(quint8 v) { FijarByte(kTipoSerie, v); }
    quint8 EstiloBarra() const { return Byte(kEstiloBarra); }
    void FijarEstiloBarra(quint8 v) { FijarByte(kEstiloBarra, v); }
    quint8 AlineacionLeyenda() const { return Byte(kAlineacionLeyenda); }
    void FijarAlineacionLeyenda(quint8 v) { FijarByte(kAlineacionLeyenda, v); }
    quint8 EstiloLeyenda() const { return Byte(kEstiloLeyenda); }
    void FijarEstiloLeyenda(quint8 v) { FijarByte(kEstiloLeyenda, v); }

    quint8 Estado() const { return Byte(kEstado); }
    void FijarEstado(quint8 v) { FijarByte(kEstado, v); }
    quint16 Ancho() const;
    void FijarAncho(quint16 valor);
    quint16 Alto() const;
    void FijarAlto(quint16 valor);
    quint16 Izquierda() const;
    void FijarIzquierda(quint16 valor);
    quint16 Arriba() const;
    void FijarArriba(quint16 valor);

private:
    bool Indicador(int pos) const { return Byte(pos) != 0; }
    void FijarIndicador(int pos, bool v) { FijarByte(pos, v ? 255 : 0); }
    quint8 Byte(int pos) const;
    void FijarByte(int pos, quint8 v);

    QByteArray *m_datos;
    int m_base;
};

// Moneda alternativa propuesta por la configuración regional.
struct tMonedaAlternativa {
    QString simbolo;
    int decimales = 0;
    double factor = 0.0;
};

// Peseta ⇄ euro: los dos factores exactos.
inline constexpr double kFactorPesetaAEuro = 0.00601012104383782; // 0x3F789E119540A795
inline constexpr double kFactorEuroAPeseta = 166.386;             // 0x4064CC5A1CAC0831

// Moneda del sistema: símbolo, decimales y posición del símbolo
// (0 delante, 1 detrás, 2 delante y un blanco, 3 un blanco y detrás).
struct tFormatoMoneda {
    QString simbolo;
    int decimales = 2;
    int posicion = 3;
};

class tOpciones {
public:
    tOpciones();

    // Imagen del fichero tal cual.
    const QByteArray &Imagen() const { return m_datos; }
    // Toma los primeros 12 704 bytes; si hay menos, el resto queda a cero.
    void FijarImagen(const QByteArray &imagen);
    // Todo a cero.
    void Limpiar();

    int ValorOSiempre(int pos, int siempre) const
    {
        const int v = Uint16(pos);
        return v == 0 ? siempre : v;
    }
    // Acceso por posición (las posiciones de PosOpc).
    quint8 Byte(int pos) const;
    void FijarByte(int pos, quint8 valor);
    bool Indicador(int pos) const { return Byte(pos) != 0; }
    void FijarIndicador(int pos, bool valor) { FijarByte(pos, valor ? 1 : 0); }
    quint16 Uint16(int pos) const;
    void FijarUint16(int pos, quint16 valor);
    qint32 Int32(int pos) const;
    void FijarInt32(int pos, qint32 valor);
    double Real(int pos) const;
    void FijarReal(int pos, double valor);
    // Texto de como mucho "maximo" caracteres; al escribir se corta a esa longitud
    // y los caracteres sin representación en Windows-1252 quedan como "?".
    QString Texto(int pos, int maximo) const;
    void FijarTexto(int pos, int maximo, const QString &texto);
    tColorOpciones Color(int pos) const;
    void FijarColor(int pos, const tColorOpciones &color);
    QDateTime Fecha(int pos) const;
    void FijarFecha(int pos, const QDateTime &fecha);

    // true cuando el texto se guarda tal cual en un campo de "maximo" caracteres.
    static bool TextoRepresentable(const QString &texto, int maximo);

    // --- Ventana principal
    quint8 EstadoVentanaPrincipal() const { return Byte(PosOpc::EstadoVentana); }
    void FijarEstadoVentanaPrincipal(quint8 v) { FijarByte(PosOpc::EstadoVentana, v); }
    quint16 AnchoVentanaPrincipal() const { return Uint16(PosOpc::AnchoVentana); }
    void FijarAnchoVentanaPrincipal(quint16 v) { FijarUint16(PosOpc::AnchoVentana, v); }
    quint16 AltoVentanaPrincipal() const { return Uint16(PosOpc::AltoVentana); }
    void FijarAltoVentanaPrincipal(quint16 v) { FijarUint16(PosOpc::AltoVentana, v); }
    quint16 IzquierdaVentanaPrincipal() const { return Uint16(PosOpc::IzquierdaVentana); }
    void FijarIzquierdaVentanaPrincipal(quint16 v) { FijarUint16(PosOpc::IzquierdaVentana, v); }
    quint16 ArribaVentanaPrincipal() const { return Uint16(PosOpc::ArribaVentana); }
    void FijarArribaVentanaPrincipal(quint16 v) { FijarUint16(PosOpc::ArribaVentana, v); }

    // --- Apuntes
    qint32 ContaFiltroApuntes() const { return Int32(PosOpc::ContaFiltroApuntes); }
    void FijarContaFiltroApuntes(qint32 v) { FijarInt32(PosOpc::ContaFiltroApuntes, v); }
    bool FechaHoyApuntes() const { return Indicador(PosOpc::FechaHoyApuntes); }
    void FijarFechaHoyApuntes(bool v) { FijarIndicador(PosOpc::FechaHoyApuntes, v); }
    qint32 TipoOperacionApuntes() const { return Int32(PosOpc::TipoOperacionApuntes); }
    void FijarTipoOperacionApuntes(qint32 v) { FijarInt32(PosOpc::TipoOperacionApuntes, v); }
    qint32 ContaApuntes() const { return Int32(PosOpc::ContaApuntes); }
    void FijarContaApuntes(qint32 v) { FijarInt32(PosOpc::ContaApuntes, v); }
    qint32 CuentaApuntes() const { return Int32(PosOpc::CuentaApuntes); }
    void FijarCuentaApuntes(qint32 v) { FijarInt32(PosOpc::CuentaApuntes, v); }
    qint32 ClaseApuntes() const { return Int32(PosOpc::ClaseApuntes); }
    void FijarClaseApuntes(qint32 v) { FijarInt32(PosOpc::ClaseApuntes, v); }
    qint32 GrupoApuntes() const { return Int32(PosOpc::GrupoApuntes); }
    void FijarGrupoApuntes(qint32 v) { FijarInt32(PosOpc::GrupoApuntes, v); }
    bool FiltrarAnyoActual() const { return Indicador(PosOpc::FiltrarAnyoActual); }
    void FijarFiltrarAnyoActual(bool v) { FijarIndicador(PosOpc::FiltrarAnyoActual, v); }

    // --- Copias de seguridad
    QString CarpetaCopias() const { return Texto(PosOpc::CarpetaCopias, 255); }
    void FijarCarpetaCopias(const QString &v) { FijarTexto(PosOpc::CarpetaCopias, 255, v); }
    QDateTime FechaUltimaCopia() const { return Fecha(PosOpc::FechaUltimaCopia); }
    void FijarFechaUltimaCopia(const QDateTime &v) { FijarFecha(PosOpc::FechaUltimaCopia, v); }
    bool HayFechaUltimaCopia() const { return Indicador(PosOpc::HayFechaUltimaCopia); }
    void FijarHayFechaUltimaCopia(bool v) { FijarIndicador(PosOpc::HayFechaUltimaCopia, v); }
    bool FechaEnNombreCopia() const { return Indicador(PosOpc::FechaEnNombreCopia); }
    void FijarFechaEnNombreCopia(bool v) { FijarIndicador(PosOpc::FechaEnNombreCopia, v); }
    // Las copias se cifran con una clave que se pide al hacerlas.
    bool CifrarCopias() const { return Indicador(PosOpc::CifrarCopias); }
    void FijarCifrarCopias(bool v) { FijarIndicador(PosOpc::CifrarCopias, v); }
    // Historial de cambios: un 0 guardado (ficheros anteriores) vale lo de siempre.
    static constexpr int kHistorialAcciones = 500, kHistorialDias = 90, kPapeleraDias = 30;
    int HistorialAcciones() const { return ValorOSiempre(PosOpc::HistorialAcciones, kHistorialAcciones); }
    int HistorialDias() const { return ValorOSiempre(PosOpc::HistorialDias, kHistorialDias); }
    int PapeleraDias() const { return ValorOSiempre(PosOpc::PapeleraDias, kPapeleraDias); }
    void FijarHistorialAcciones(int v) { FijarUint16(PosOpc::HistorialAcciones, quint16(qBound(1, v, 65535))); }
    void FijarHistorialDias(int v) { FijarUint16(PosOpc::HistorialDias, quint16(qBound(1, v, 65535))); }
    void FijarPapeleraDias(int v) { FijarUint16(PosOpc::PapeleraDias, quint16(qBound(1, v, 65535))); }
    bool RecordatorioCopia() const { return Indicador(PosOpc::RecordatorioCopia); }
    void FijarRecordatorioCopia(bool v) { FijarIndicador(PosOpc::RecordatorioCopia, v); }
    qint32 DiasRecordatorio() const { return Int32(PosOpc::DiasRecordatorio); }
    void FijarDiasRecordatorio(qint32 v) { FijarInt32(PosOpc::DiasRecordatorio, v); }

    // --- Moneda alternativa
    bool PresentarMonedaAlternativa() const { return Indicador(PosOpc::PresentarMonedaAlternativa); }
    void FijarPresentarMonedaAlternativa(bool v) { FijarIndicador(PosOpc::PresentarMonedaAlternativa, v); }
    bool MonedaIniciada() const { return Indicador(PosOpc::MonedaIniciada); }
    void FijarMonedaIniciada(bool v) { FijarIndicador(PosOpc::MonedaIniciada, v); }
    QString SimboloMonedaAlternativa() const { return Texto(PosOpc::SimboloMonedaAlternativa, 6); }
    void FijarSimboloMonedaAlternativa(const QString &v) { FijarTexto(PosOpc::SimboloMonedaAlternativa, 6, v); }
    qint32 DecimalesMonedaAlternativa() const { return Int32(PosOpc::DecimalesMonedaAlternativa); }
    void FijarDecimalesMonedaAlternativa(qint32 v) { FijarInt32(PosOpc::DecimalesMonedaAlternativa, v); }
    double FactorMonedaAlternativa() const { return Real(PosOpc::FactorMonedaAlternativa); }
    void FijarFactorMonedaAlternativa(double v) { FijarReal(PosOpc::FactorMonedaAlternativa, v); }
    bool AvisoMonedaAlArrancar() const { return Indicador(PosOpc::AvisoMonedaAlArrancar); }
    void FijarAvisoMonedaAlArrancar(bool v) { FijarIndicador(PosOpc::AvisoMonedaAlArrancar, v); }
    bool AvisoMonedaMostrado() const { return Indicador(PosOpc::AvisoMonedaMostrado); }
    void FijarAvisoMonedaMostrado(bool v) { FijarIndicador(PosOpc::AvisoMonedaMostrado, v); }
    // Guarda la moneda detectada y desactiva la presentación en moneda alternativa.
    void AplicarMonedaAlternativa(const tMonedaAlternativa &moneda);

    // --- Ventanas y programa
    bool RecordarVentanas() const { return Indicador(PosOpc::RecordarVentanas); }
    void FijarRecordarVentanas(bool v) { FijarIndicador(PosOpc::RecordarVentanas, v); }
    bool MostrarBarraPrincipal() const { return Indicador(PosOpc::MostrarBarraPrincipal); }
    void FijarMostrarBarraPrincipal(bool v) { FijarIndicador(PosOpc::MostrarBarraPrincipal, v); }
    bool ReordenarBasesDatos() const { return Indicador(PosOpc::ReordenarBasesDatos); }
    void FijarReordenarBasesDatos(bool v) { FijarIndicador(PosOpc::ReordenarBasesDatos, v); }
    bool ArrancarEnBandeja() const { return Indicador(PosOpc::ArrancarEnBandeja); }
    void FijarArrancarEnBandeja(bool v) { FijarIndicador(PosOpc::ArrancarEnBandeja, v); }
    QString CarpetaDatos() const { return Texto(PosOpc::CarpetaDatos, 255); }
    void FijarCarpetaDatos(const QString &v) { FijarTexto(PosOpc::CarpetaDatos, 255, v); }

    // --- Notas en los listados
    bool NotasIniciadas() const { return Indicador(PosOpc::NotasIniciadas); }
    void FijarNotasIniciadas(bool v) { FijarIndicador(PosOpc::NotasIniciadas, v); }
    bool NotasApuntes() const { return Indicador(PosOpc::NotasApuntes); }
    void FijarNotasApuntes(bool v) { FijarIndicador(PosOpc::NotasApuntes, v); }
    bool NotasContas() const { return Indicador(PosOpc::NotasContas); }
    void FijarNotasContas(bool v) { FijarIndicador(PosOpc::NotasContas, v); }
    bool NotasCuentas() const { return Indicador(PosOpc::NotasCuentas); }
    void FijarNotasCuentas(bool v) { FijarIndicador(PosOpc::NotasCuentas, v); }
    bool NotasGrupos() const { return Indicador(PosOpc::NotasGrupos); }
    void FijarNotasGrupos(bool v) { FijarIndicador(PosOpc::NotasGrupos, v); }
    bool NotasClases() const { return Indicador(PosOpc::NotasClases); }
    void FijarNotasClases(bool v) { FijarIndicador(PosOpc::NotasClases, v); }
    bool NotasPeriodicos() const { return Indicador(PosOpc::NotasPeriodicos); }
    void FijarNotasPeriodicos(bool v) { FijarIndicador(PosOpc::NotasPeriodicos, v); }
    bool NotasTraspasosPeriodicos() const { return Indicador(PosOpc::NotasTraspasosPeriodicos); }
    void FijarNotasTraspasosPeriodicos(bool v) { FijarIndicador(PosOpc::NotasTraspasosPeriodicos, v); }
    bool NotasAgenda() const { return Indicador(PosOpc::NotasAgenda); }
    void FijarNotasAgenda(bool v) { FijarIndicador(PosOpc::NotasAgenda, v); }
    bool NotasGruposAgenda() const { return Indicador(PosOpc::NotasGruposAgenda); }
    void FijarNotasGruposAgenda(bool v) { FijarIndicador(PosOpc::NotasGruposAgenda, v); }

    // --- Traspasos
    bool FechaHoyTraspasos() const { return Indicador(PosOpc::FechaHoyTraspasos); }
    void FijarFechaHoyTraspasos(bool v) { FijarIndicador(PosOpc::FechaHoyTraspasos, v); }
    qint32 ContaTraspasos() const { return Int32(PosOpc::ContaTraspasos); }
    void FijarContaTraspasos(qint32 v) { FijarInt32(PosOpc::ContaTraspasos, v); }
    qint32 CuentaOrigenTraspasos() const { return Int32(PosOpc::CuentaOrigenTraspasos); }
    void FijarCuentaOrigenTraspasos(qint32 v) { FijarInt32(PosOpc::CuentaOrigenTraspasos, v); }
    qint32 CuentaDestinoTraspasos() const { return Int32(PosOpc::CuentaDestinoTraspasos); }
    void FijarCuentaDestinoTraspasos(qint32 v) { FijarInt32(PosOpc::CuentaDestinoTraspasos, v); }
    QString ConceptoTraspasos() const { return Texto(PosOpc::ConceptoTraspasos, 50); }
    void FijarConceptoTraspasos(const QString &v) { FijarTexto(PosOpc::ConceptoTraspasos, 50, v); }
    qint32 DiasTraspaso() const { return Int32(PosOpc::DiasTraspaso); }
    void FijarDiasTraspaso(qint32 v) { FijarInt32(PosOpc::DiasTraspaso, v); }

    // --- Operaciones periódicas
    bool FechaHoyPeriodicos() const { return Indicador(PosOpc::FechaHoyPeriodicos); }
    void FijarFechaHoyPeriodicos(bool v) { FijarIndicador(PosOpc::FechaHoyPeriodicos, v); }
    qint32 TipoPeriodo() const { return Int32(PosOpc::TipoPeriodo); }
    void FijarTipoPeriodo(qint32 v) { FijarInt32(PosOpc::TipoPeriodo, v); }
    qint32 Frecuencia() const { return Int32(PosOpc::Frecuencia); }
    void FijarFrecuencia(qint32 v) { FijarInt32(PosOpc::Frecuencia, v); }
    qint32 DiasTraspasoPeriodico() const { return Int32(PosOpc::DiasTraspasoPeriodico); }
    void FijarDiasTraspasoPeriodico(qint32 v) { FijarInt32(PosOpc::DiasTraspasoPeriodico, v); }

    // --- Bloques de ventanas y gráficos
    tBloqueVentana Bloque(int pos) { return tBloqueVentana(m_datos, pos); }
    const tBloqueVentana Bloque(int pos) const { return tBloqueVentana(const_cast<QByteArray &>(m_datos), pos); }
    tBloqueGrafico Grafico(int pos) { return tBloqueGrafico(m_datos, pos); }
    const tBloqueGrafico Grafico(int pos) const { return tBloqueGrafico(const_cast<QByteArray &>(m_datos), pos); }

    tBloqueVentana BloqueApuntes() { return Bloque(PosOpc::BloqueApuntes); }
    tBloqueVentana BloqueContas() { return Bloque(PosOpc::BloqueContas); }
    tBloqueVentana BloqueCuentas() { return Bloque(PosOpc::BloqueCuentas); }
    tBloqueVentana BloqueGrupos() { return Bloque(PosOpc::BloqueGrupos); }
    tBloqueVentana BloqueClases() { return Bloque(PosOpc::BloqueClases); }
    tBloqueVentana BloqueCuadroCalculo() { return Bloque(PosOpc::BloqueCuadroCalculo); }
    tBloqueVentana BloquePeriodicos() { return Bloque(PosOpc::BloquePeriodicos); }
    tBloqueVentana BloquePendientes() { return Bloque(PosOpc::BloquePendientes); }
    tBloqueVentana BloqueTraspasosPeriodicos() { return Bloque(PosOpc::BloqueTraspasosPeriodicos); }
    tBloqueVentana BloqueTraspasosPendientes() { return Bloque(PosOpc::BloqueTraspasosPendientes); }
    tBloqueVentana BloqueAgenda() { return Bloque(PosOpc::BloqueAgenda); }
    tBloqueVentana BloqueGruposAgenda() { return Bloque(PosOpc::BloqueGruposAgenda); }
    tBloqueVentana BloqueCalculadora() { return Bloque(PosOpc::BloqueCalculadora); }
    tBloqueGrafico GraficoMensual() { return Grafico(PosOpc::GraficoMensual); }
    tBloqueGrafico GraficoGrupos() { return Grafico(PosOpc::GraficoGrupos); }

    // --- Procedimientos
    // Valores por omisión; la geometría de la ventana principal sale del tamaño de
    // pantalla dado, o del fijado con FijarTamanyoPantalla si no se da ninguno.
    void PorDefecto();
    void PorDefecto(const QSize &pantalla);
    // Campos nuevos de una versión ("2.20", "2.30", "2.40") en un fichero antiguo.
    void AplicarNovedadesVersion(const QString &version);

    // Lee el fichero de opciones. Si no existe, pone los valores por omisión y lo
    // guarda. Si es más corto que el registro, conserva lo leído y aplica las
    // novedades de la versión en curso. Si no se puede leer lanza EErrorES y no
    // cambia ni el registro ni el fichero.
    void Cargar();
    void Cargar(const QString &version);
    // Escribe el registro en un fichero temporal de la misma carpeta, lo vuelca al
    // disco y lo renombra sobre el anterior. Si falla lanza EErrorES y el fichero
    // anterior queda intacto.
    void Guardar() const;

    // Carpeta del programa + "VelquinCasa.opc".
    static QString FicheroOpciones();
    // Carpeta del programa + "/Datos".
    static QString CarpetaDatosPorDefecto();
    // Carpeta de las copias de seguridad por omisión: la de documentos del usuario
    // (fuera de la carpeta del programa, que es la de los datos).
    static QString CarpetaCopiasPorDefecto();

private:
    QByteArray m_datos;
};

// Instancia única del programa.
tOpciones &Opciones();

// Tamaño de la pantalla principal para los valores por omisión (lo fija la
// interfaz al arrancar). Sin fijar, 1024 × 768.
void FijarTamanyoPantalla(const QSize &tamanyo);
QSize TamanyoPantalla();

// ------------------------------------------------------------ Moneda

// Moneda alternativa a partir del símbolo de moneda y del país del sistema:
// peseta → euro, euro en España → peseta; en otro caso ninguna.
tMonedaAlternativa DetectarMonedaAlternativa(const QString &simboloSistema, const QString &paisSistema);
// La misma con MonedaSistema() y PaisSistema().
tMonedaAlternativa DetectarMonedaAlternativa();

// Símbolo, decimales y posición del símbolo de la moneda de una configuración regional.
tFormatoMoneda FormatoMonedaSistema(const QLocale &locale);
tFormatoMoneda FormatoMonedaSistema();
// Decimales que admiten los importes en la moneda del sistema (de 0 a 4).
int DecimalesMonedaSistema();

// Patrón de presentación de importes: "#,##0." y tantos ceros como decimales,
// con el símbolo colocado según la moneda del sistema cuando se pide.
QString FormatoImporte(const tOpciones &opciones, const tFormatoMoneda &sistema, bool usarAlternativa,
                       bool conSimbolo);
QString FormatoImporte(bool usarAlternativa, bool conSimbolo);

// Aplica un patrón como "#,##0.00 €" con los separadores de la configuración
// regional: miles siempre agrupados, negativos con "-" delante, redondeo al
// número de decimales del patrón (mitades lejos de cero en Dinero).
QString FormatearImporte(Dinero valor, const QString &patron, const QLocale &locale);
QString FormatearImporte(Dinero valor, const QString &patron);
QString FormatearImporte(double valor, const QString &patron, const QLocale &locale);
QString FormatearImporte(double valor, const QString &patron);

// ------------------------------------------- Información para la calculadora

struct trInfoCalculadora {
    QString texto1; // moneda principal
    QString texto2; // moneda alternativa
    QString texto3; // moneda principal
    QString texto4; // moneda alternativa
    double factor = 1.0;
    int decimales1 = -1; // de la moneda principal (-1: sin moneda alternativa)
    int decimales2 = -1; // de la moneda alternativa
};

trInfoCalculadora &InfoCalculadora();
// Textos vacíos y factor 1.
void ReiniciarInfoCalculadora();
// Con la moneda alternativa de las opciones, si está configurada.
void ReconstruirInfoCalculadora(const tOpciones &opciones, const QString &simboloSistema);
void ReconstruirInfoCalculadora();

// ------------------------------------------------------- Carpeta Temp

QString CarpetaTemp();
// Si existe, borra sus ficheros; si no, la crea.
bool PrepararCarpetaTemp();
// Si existe, borra sus ficheros.
bool VaciarCarpetaTemp();
// Si existe, borra sus ficheros y la elimina.
bool EliminarCarpetaTemp();

} // namespace velquin
