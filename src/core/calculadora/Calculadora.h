#pragma once
// Calculadora de escritorio sin ventanas: acumulador, operando, memoria,
// constante, operador pendiente, pantalla e historial. Las ventanas de la
// calculadora solo presentan este estado y llaman a sus acciones.
#include <QChar>
#include <QString>

namespace velquin {

// Monedas de la conversión: textos 1 y 3, símbolo de la moneda propia; 2 y 4, el
// de la divisa; importe propio × factor = importe en divisa. Todos vacíos y
// factor 1 cuando no hay divisa configurada. Los decimales de cada moneda
// redondean el resultado de una conversión (-1: sin redondeo).
struct tMonedasCalculadora {
    QString simbolo1, simbolo2, simbolo3, simbolo4;
    double factor = 1.0;
    int decimalesPropia = -1;
    int decimalesDivisa = -1;
    bool Disponible() const
    {
        return !simbolo1.isEmpty() || !simbolo2.isEmpty() || !simbolo3.isEmpty() || !simbolo4.isEmpty();
    }
};

enum class tOperador { Ninguno, Sumar, Restar, Multiplicar, Dividir, Porcentaje };

class tCalculadora {
public:
    static constexpr int kMaxPantalla = 23; // caracteres de la pantalla

    // Con el separador de miles, lo que se escribe puede llevar los miles
    // marcados ("1.250"); sin él, no.
    explicit tCalculadora(QChar separadorDecimal, QChar separadorMiles = QChar());
    tCalculadora(); // separadores de LocalePrograma()

    void FijarMonedas(const tMonedasCalculadora &monedas) { m_monedas = monedas; }
    const tMonedasCalculadora &Monedas() const { return m_monedas; }

    // Valor con el que se abre: distinto de cero se muestra, cero deja la pantalla vacía.
    void FijarValorInicial(double valor);

    // Acciones. Las que leen un número mal escrito, la raíz de un negativo o un
    // desbordamiento lanzan ErrorVelquin y dejan el estado como estaba; la
    // división por cero avisa y deja la calculadora en blanco.
    void Digito(QChar cifra);
    void Punto();
    // Separador de miles detrás de una cifra de la parte entera que se escribe.
    void Miles();
    void CambiarSigno();
    void Retroceso();
    void Operador(tOperador operador);
    void Igual();
    void Borrar();      // CL
    void BorrarTodo();  // CA
    void Inverso();
    void RaizCuadrada();
    void MemoriaGuardar();
    void MemoriaRecuperar();
    void MemoriaBorrar();
    void MemoriaSumar();
    void MemoriaRestar();
    void MemoriaMultiplicar();
    void MemoriaDividir();
    void ConstanteGuardar();
    void ConstanteRecuperar();
    void ConstanteBorrar();
    void ConstanteSumar();
    void ConstanteRestar();
    void ConstanteMultiplicar();
    void ConstanteDividir();
    void ConvertirADivisa();
    void ConvertirAMonedaPropia();

    // Tecla escrita: cifras, el separador decimal, el de miles, "." (decimal donde no
    // es el de miles), espacio (signo), + - * / %, "=" o "\r", "\b". Devuelve false
    // para las que no son de la calculadora (letras...).
    bool Tecla(QChar tecla);

    // Cajas de la ventana.
    const QString &Pantalla() const { return m_e.pantalla; }
    const QString &Operando1() const { return m_e.operando1; }
    const QString &Operando2() const { return m_e.operando2; }
    const QString &Operacion() const { return m_e.operacion; }
    const QString &OperacionNueva() const { return m_e.operacionNueva; }
    QString Memoria() const { return m_e.hayMemoria ? QStringLiteral("M") : QString(); }
    QString Constante() const { return m_e.hayConstante ? QStringLiteral("K") : QString(); }
    // Pistas "corta|larga" de las cajas de memoria y constante.
    QString PistaMemoria() const;
    QString PistaConstante() const;

    // Valor de la pantalla (0 si está vacía); lanza ErrorVelquin si no es un número.
    double ValorPantalla() const;

    // Estado interno (pruebas).
    double A() const { return m_e.a; }
    double B() const { return m_e.b; }
    double M() const { return m_e.m; }
    double K() const { return m_e.k; }
    tOperador Pendiente() const { return m_e.p; }
    bool NuevaEntrada() const { return m_e.nuevaEntrada; }

    QChar Separador() const { return m_sep; }
    QChar SeparadorMiles() const { return m_miles; }

    // Formato general: hasta 15 cifras significativas, sin separador de miles;
    // notación científica con "E" fuera de 0,00001 ≤ |v| < 10^15.
    static QString FormatearNumero(double valor, QChar separador);
    // Lee un número escrito con el separador decimal dado y, si lo hay, el de
    // miles bien colocado (o en notación científica, sin miles); false si no lo
    // es, con el motivo en `motivo`.
    static bool LeerNumero(const QString &texto, QChar separador, double *valor, QChar miles = QChar(),
                           QString *motivo = nullptr);
    static QString Simbolo(tOperador operador);

private:
    struct Estado {
        double a = 0, b = 0, m = 0, k = 0;
        tOperador p = tOperador::Ninguno;
        bool nuevaEntrada = true;
        bool borrarHistorial = false;
        bool mostrarPendiente = false;
        bool hayMemoria = false;
        bool hayConstante = false;
        QString pantalla, operando1, operando2, operacion, operacionNueva;
    };

    template <typename F>
    void Ejecutar(F accion);
    void Entrada(const QString &texto, bool punto);
    QString Fmt(double v) const { return FormatearNumero(v, m_sep); }
    double Leer(const QString &texto) const;
    double Calcular(double a, tOperador p, double b) const;
    void CalcularPendiente(); // A = A P B; la pantalla muestra A
    void Funcion(bool inverso);
    void GuardarRegistro(double &valor, bool &hay);
    void RecuperarRegistro(double valor, bool hay);
    void BorrarRegistro(double &valor, bool &hay);
    void OperarMemoria(int operacion);
    void OperarConstante(int operacion);
    void Convertir(bool aDivisa);
    void ReinicioDivisionCero();

    Estado m_e;
    QChar m_sep;
    QChar m_miles;
    tMonedasCalculadora m_monedas;
};

} // namespace velquin
