// Motor de bandas: colocación en páginas, grupos con su cabecera repetida,
// sumas por grupo, producción página a página y recorte de textos.
#include <gtest/gtest.h>

#include "ApoyoInformes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Filas (grupo, texto, importe) con bandas de alto conocido: cabecera de página
// 10 mm, título 8 mm, cabecera de grupo 6 mm, detalle `altoDetalle`, pie de grupo
// 5 mm, resumen 7 mm y pie de página 6 mm.
struct Fila {
    int grupo;
    QString texto;
    int importe;
};

class InformeDePrueba : public tDefinicionInforme {
public:
    explicit InformeDePrueba(QList<Fila> filas, double altoDetalle = 10) : m_filas(std::move(filas)), m_alto(altoDetalle)
    {
    }
    bool Siguiente() override { return ++m_i < m_filas.size(); }
    bool ConGrupos() const override { return m_grupos; }
    QVariant ClaveGrupo() override { return m_filas[m_i].grupo; }
    void CabeceraPagina(tLienzoBanda &l, int pagina) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Página %1").arg(pagina));
        l.FijarAlto(10);
    }
    void Titulo(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Título"), EstiloTitulo);
        l.FijarAlto(8);
    }
    bool TituloEnCadaPagina() const override { return m_tituloCadaPagina; }
    void CabeceraGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Grupo %1").arg(m_filas[m_i].grupo), EstiloNegrita);
        l.FijarAlto(6);
    }
    void Detalle(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 60, m_filas[m_i].texto, EstiloNormal, AlIzquierda, 0);
        l.Texto(100, 0, 30, QString::number(m_filas[m_i].importe), EstiloNormal, AlDerecha, 1);
        Sumas.Sumar(0, Dinero::DesdeUnidades(m_filas[m_i].importe));
        l.FijarAlto(m_alto);
    }
    void PieGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Suma %1").arg(Sumas.Grupo(0).Diezmilesimas() / Dinero::kEscala));
        l.FijarAlto(5);
    }
    void Resumen(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Total %1").arg(Sumas.Total(0).Diezmilesimas() / Dinero::kEscala));
        l.FijarAlto(7);
    }
    void PiePagina(tLienzoBanda &l, int pagina) override
    {
        l.Texto(0, 0, 50, QStringLiteral("Pie %1").arg(pagina));
        l.FijarAlto(6);
    }
    QString TituloDocumento() const override { return QStringLiteral("Prueba"); }
    QStringList ColumnasCsv() const override { return {QStringLiteral("Texto"), QStringLiteral("Importe")}; }

    bool m_grupos = true;
    bool m_tituloCadaPagina = true;

private:
    QList<Fila> m_filas;
    int m_i = -1;
    double m_alto;
};

// Filas de un grupo con textos "g-n".
QList<Fila> Filas(int grupo, int cuantas, int importe = 1)
{
    QList<Fila> r;
    for (int i = 0; i < cuantas; ++i)
        r.append({grupo, QStringLiteral("%1-%2").arg(grupo).arg(i), importe});
    return r;
}

} // namespace

// Cuerpo de la página: 297 - 20 - 20 - 6 (pie) = 251 mm; cabecera y título ocupan 18 desde y = 20.
TEST(MotorInforme, ColocaLasBandasEnSuSitioYRepiteLaCabeceraDelGrupoAbierto)
{
    MedidorFijo medidor;
    // 25 detalles de 10 mm: en la página 1 caben la cabecera de grupo (6) y 22 detalles.
    InformeDePrueba def(Filas(1, 25, 2) + Filas(2, 1, 5));
    const auto doc = Producir(def, medidor);
    ASSERT_EQ(doc->NumPaginas(), 2);
    EXPECT_EQ(doc->titulo, QStringLiteral("Prueba"));

    const struct {
        int pagina;
        QString texto;
        tBanda banda;
        double x, y;
    } casos[] = {
        {0, QStringLiteral("Página 1"), tBanda::CabeceraPagina, 15, 20},
        {0, QStringLiteral("Título"), tBanda::Titulo, 15, 30},
        {0, QStringLiteral("Grupo 1"), tBanda::CabeceraGrupo, 15, 38},
        {0, QStringLiteral("1-0"), tBanda::Detalle, 15, 44},
        {0, QStringLiteral("1-21"), tBanda::Detalle, 15, 254},
        {0, QStringLiteral("Pie 1"), tBanda::PiePagina, 15, 271},
        {1, QStringLiteral("Página 2"), tBanda::CabeceraPagina, 15, 20},
        {1, QStringLiteral("Grupo 1"), tBanda::CabeceraGrupo, 15, 38}, // repetida
        {1, QStringLiteral("1-22"), tBanda::Detalle, 15, 44},
        {1, QStringLiteral("Suma 50"), tBanda::PieGrupo, 15, 74},
        {1, QStringLiteral("Grupo 2"), tBanda::CabeceraGrupo, 15, 79},
        {1, QStringLiteral("Suma 5"), tBanda::PieGrupo, 15, 95},
        {1, QStringLiteral("Total 55"), tBanda::Resumen, 15, 100},
        {1, QStringLiteral("Pie 2"), tBanda::PiePagina, 15, 271},
    };
    for (const auto &c : casos) {
        const auto e = BuscarTexto(*doc, c.pagina, c.texto);
        ASSERT_TRUE(e) << c.pagina << " " << c.texto.toStdString();
        EXPECT_EQ(e->banda, c.banda) << c.texto.toStdString();
        EXPECT_NEAR(e->x, c.x, 0.005) << c.texto.toStdString();
        EXPECT_NEAR(e->y, c.y, 0.005) << c.texto.toStdString();
    }
    // El importe va alineado a la derecha en su caja; cada detalle lleva su número de registro.
    const auto importe = BuscarTexto(*doc, 1, QStringLiteral("5"));
    ASSERT_TRUE(importe);
    EXPECT_EQ(importe->alineacion, AlDerecha);
    EXPECT_NEAR(importe->x, 115, 0.005);
    EXPECT_EQ(importe->registro, 25);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle).size(), 2 * 22);
}

TEST(MotorInforme, UnaCabeceraDeGrupoNoSeQuedaSolaAlPieDeLaPagina)
{
    MedidorFijo medidor;
    // 21 detalles + pie del grupo 1 dejan sitio para la cabecera del 2 pero no para su primer detalle.
    InformeDePrueba def(Filas(1, 21) + Filas(2, 2));
    const auto doc = Producir(def, medidor);
    ASSERT_EQ(doc->NumPaginas(), 2);
    EXPECT_FALSE(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).contains(QStringLiteral("Grupo 2")));
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::CabeceraGrupo), QStringList{QStringLiteral("Grupo 2")});
    // Un grupo que empieza página no lleva además la cabecera del anterior.
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::PieGrupo), QStringList{QStringLiteral("Suma 2")});
}

TEST(MotorInforme, ElPieDeUnGrupoQuePasaDePaginaLlevaSuCabeceraYSusSumas)
{
    MedidorFijo medidor;
    // 22 detalles de 10,3 mm llenan la página 1: el pie del grupo pasa solo a la 2.
    InformeDePrueba def(Filas(7, 22, 3) + Filas(8, 1, 4), 10.3);
    const auto doc = Producir(def, medidor);
    ASSERT_EQ(doc->NumPaginas(), 2);
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::CabeceraGrupo),
              (QStringList{QStringLiteral("Grupo 7"), QStringLiteral("Grupo 8")}));
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::PieGrupo), (QStringList{QStringLiteral("Suma 66"), QStringLiteral("Suma 4")}));
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::Resumen), QStringList{QStringLiteral("Total 70")});
}

TEST(MotorInforme, SinGruposNiTituloRepetidoYSinDatos)
{
    MedidorFijo medidor;
    InformeDePrueba def(Filas(1, 30));
    def.m_grupos = false;
    def.m_tituloCadaPagina = false;
    const auto doc = Producir(def, medidor);
    ASSERT_EQ(doc->NumPaginas(), 2);
    EXPECT_TRUE(TextosBanda(*doc, 1, tBanda::Titulo).isEmpty());
    EXPECT_TRUE(TextosBanda(*doc, 1, tBanda::CabeceraGrupo).isEmpty());
    // Sin cabecera de grupo caben 23 detalles en la página 1.
    EXPECT_EQ(TextosBanda(*doc, 1, tBanda::Detalle).size(), 2 * 7);

    InformeDePrueba vacio({});
    const auto soloResumen = Producir(vacio, medidor);
    ASSERT_EQ(soloResumen->NumPaginas(), 1);
    EXPECT_EQ(TextosBanda(*soloResumen, 0, tBanda::Resumen), QStringList{QStringLiteral("Total 0")});
}

TEST(MotorInforme, ProducePaginaAPaginaYTerminaUnaSolaVez)
{
    MedidorFijo medidor;
    InformeDePrueba def(Filas(1, 100));
    tProductorInforme p(def, medidor);
    EXPECT_EQ(p.EstadoActual(), tProductorInforme::Preparado);
    ASSERT_TRUE(p.ProducirPagina());
    EXPECT_EQ(p.EstadoActual(), tProductorInforme::Procesando);
    EXPECT_EQ(p.Documento()->NumPaginas(), 1);
    EXPECT_EQ(p.PaginaEnCurso(), 1);
    int paginas = 1;
    while (p.ProducirPagina())
        ++paginas;
    EXPECT_EQ(p.EstadoActual(), tProductorInforme::Terminado);
    EXPECT_EQ(paginas, p.Documento()->NumPaginas());
    EXPECT_EQ(paginas, 5); // 22 por página
    EXPECT_FALSE(p.ProducirPagina());
    EXPECT_EQ(p.Documento()->NumPaginas(), 5);
}

// Una banda más alta que la página entera se coloca igualmente: el motor no se queda en un bucle.
TEST(MotorInforme, UnaBandaMasAltaQueLaPaginaNoLoDetiene)
{
    MedidorFijo medidor;
    InformeDePrueba def(Filas(1, 3), 400);
    def.m_grupos = false;
    const auto doc = Producir(def, medidor);
    EXPECT_EQ(doc->NumPaginas(), 4);
}

TEST(MotorInforme, LosTextosQueNoCabenSeRecortanConPuntosSuspensivos)
{
    MedidorFijo medidor;
    const QVector<tEstiloTexto> estilos = EstilosInforme();
    tLienzoBanda l(medidor, estilos, 180, tBanda::Detalle);
    // 9 puntos: 1,8 mm por carácter; en 18 mm caben 10 caracteres.
    const struct {
        QString texto;
        double ancho;
        QString esperado;
    } casos[] = {
        {QStringLiteral("Alimentación"), 18, QStringLiteral("Alimentac…")},
        {QStringLiteral("Luz y gas"), 18, QStringLiteral("Luz y gas")},
        {QStringLiteral("0123456789"), 18, QStringLiteral("0123456789")},
        {QStringLiteral("Luz y agua caliente"), 12.6, QStringLiteral("Luz y…")}, // sin blanco antes de "…"
        {QStringLiteral("dos\nlíneas"), 36, QStringLiteral("dos líneas")},
        {QStringLiteral("Nada"), 1, QString()},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(l.Recortar(c.texto, c.ancho, EstiloNormal), c.esperado) << c.texto.toStdString();
        EXPECT_LE(medidor.Ancho(l.Recortar(c.texto, c.ancho, EstiloNormal), estilos[EstiloNormal]), c.ancho);
    }
}

TEST(MotorInforme, LasSumasDelGrupoEmpiezanEnCeroEnCadaGrupo)
{
    tSumasInforme s;
    s.Sumar(0, Dinero::DesdeUnidades(10));
    s.Sumar(1, Dinero::DesdeUnidades(4));
    s.ReiniciarGrupo();
    s.Sumar(1, Dinero::DesdeUnidades(1));
    EXPECT_EQ(s.Grupo(0), Dinero());
    EXPECT_EQ(s.Grupo(1), Dinero::DesdeUnidades(1));
    EXPECT_EQ(s.Total(0), Dinero::DesdeUnidades(10));
    EXPECT_EQ(s.Total(1), Dinero::DesdeUnidades(5));
    EXPECT_EQ(s.Total(7), Dinero());
}

// La apertura sale una vez, tras el título de la primera página y antes del primer grupo;
// ella y el resumen dan sus propias filas del CSV, separadas, alrededor de las de detalle.
TEST(MotorInforme, LaAperturaSaleUnaVezYDaSusFilasDelCsv)
{
    class ConApertura : public InformeDePrueba {
    public:
        using InformeDePrueba::InformeDePrueba;
        void Apertura(tLienzoBanda &l) override
        {
            l.Texto(0, 0, 60, QStringLiteral("Saldo anterior"), EstiloNegrita, AlIzquierda, 0);
            l.Numero(100, 0, 30, QStringLiteral("1.000,00"), QStringLiteral("1000,00"), EstiloNegrita, AlDerecha, 1);
            l.FijarAlto(5);
        }
        void Resumen(tLienzoBanda &l) override
        {
            InformeDePrueba::Resumen(l); // sin columna: no es fila del CSV
            l.Texto(0, 8, 60, QStringLiteral("Otros"), EstiloNormal, AlIzquierda, 0);
            l.NuevaFilaCsv();
            l.Texto(0, 12, 60, QStringLiteral("Saldo final"), EstiloNormal, AlIzquierda, 0);
        }
    };
    MedidorFijo medidor;
    ConApertura def(Filas(1, 30));
    const auto doc = Producir(def, medidor);
    ASSERT_EQ(doc->NumPaginas(), 2);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Apertura), (QStringList{QStringLiteral("Saldo anterior"), QStringLiteral("1.000,00")}));
    EXPECT_TRUE(TextosBanda(*doc, 1, tBanda::Apertura).isEmpty());
    EXPECT_LT(BuscarTexto(*doc, 0, QStringLiteral("Título"))->y, BuscarTexto(*doc, 0, QStringLiteral("Saldo anterior"))->y);
    EXPECT_LT(BuscarTexto(*doc, 0, QStringLiteral("Saldo anterior"))->y, BuscarTexto(*doc, 0, QStringLiteral("Grupo 1"))->y);

    const QStringList csv = QString::fromUtf8(doc->Csv().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 1 + 1 + 30 + 2);
    EXPECT_EQ(csv[1], QStringLiteral("Saldo anterior;1000,00"));
    EXPECT_EQ(csv[2], QStringLiteral("1-0;1"));
    EXPECT_EQ(csv[31], QStringLiteral("1-29;1"));
    EXPECT_EQ(csv[32], QStringLiteral("Otros;"));
    EXPECT_EQ(csv[33], QStringLiteral("Saldo final;"));

    // Sin apertura (la banda vacía no ocupa sitio) el primer grupo va justo tras el título.
    InformeDePrueba sin(Filas(1, 1));
    EXPECT_DOUBLE_EQ(BuscarTexto(*Producir(sin, medidor), 0, QStringLiteral("Grupo 1"))->y, 38);
}
