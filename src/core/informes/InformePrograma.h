#pragma once
// Base de los listados del programa: cabecera de página con el nombre del
// listado a la izquierda y el título del programa a la derecha, pie con la
// fecha de impresión y el número de página, título en negrita y los formatos
// de los importes en la moneda principal y en la alternativa.
#include <QString>

#include "core/comun/Dinero.h"
#include "core/informes/MotorInforme.h"

namespace velquin {

// Formatos de importe de los listados: la moneda del sistema con su símbolo y la
// alternativa con su identificador, cada una con sus decimales.
class tFormatosImporte {
public:
    // Con las opciones del programa y la moneda del sistema.
    tFormatosImporte();
    tFormatosImporte(const QString &patronPrincipal, const QString &patronAlternativo, double factor);

    QString Principal(Dinero valor) const;
    QString Alternativo(Dinero valor) const; // el valor ya convertido
    // Valor en moneda principal convertido y con el formato alternativo.
    QString Convertido(Dinero valor) const { return Alternativo(valor.PorFactor(m_factor)); }
    // Los mismos como número para una hoja de cálculo: sin símbolo ni separador de
    // miles, con el separador decimal de la configuración regional.
    QString PrincipalCsv(Dinero valor) const;
    QString ConvertidoCsv(Dinero valor) const;
    double Factor() const { return m_factor; }
    // Símbolo de la moneda del sistema e identificador de la alternativa (para los títulos).
    QString SimboloPrincipal() const { return m_simboloPrincipal; }
    QString SimboloAlternativo() const { return m_simboloAlternativo; }
    void FijarSimbolos(const QString &principal, const QString &alternativo)
    {
        m_simboloPrincipal = principal;
        m_simboloAlternativo = alternativo;
    }

private:
    QString m_principal;
    QString m_alternativo;
    double m_factor = 0;
    QString m_simboloPrincipal;
    QString m_simboloAlternativo;
};

// Patrón sin símbolo ni miles con los decimales de otro: "#,##0.00 €" → "0.00".
QString PatronLlano(const QString &patron);

class tInformePrograma : public tDefinicionInforme {
public:
    // nombre: el del listado en la cabecera de página ("Listado de Cuentas").
    explicit tInformePrograma(const QString &nombre);

    void CabeceraPagina(tLienzoBanda &l, int pagina) override;
    void PiePagina(tLienzoBanda &l, int pagina) override;
    QString TituloDocumento() const override { return m_tituloDocumento; }

    QString Nombre() const { return m_nombre; }
    // Título del documento (vista previa e impresión); por omisión, el del programa.
    void FijarTituloDocumento(const QString &titulo) { m_tituloDocumento = titulo; }

protected:
    // Título en negrita con una línea debajo.
    void DibujarTitulo(tLienzoBanda &l, const QString &titulo);
    // Línea "Notas:" con las notas en cursiva debajo (una línea por renglón, como mucho 40).
    void DibujarNotas(tLienzoBanda &l, double x, double y, double ancho, const QString &notas, int columna = -1);

private:
    QString m_nombre;
    QString m_tituloDocumento;
};

// Texto de un indicador: "Sí" o "No".
inline QString TextoSiNo(bool valor)
{
    return valor ? QStringLiteral("Sí") : QStringLiteral("No");
}

// Letra del tipo de operación en los listados: "I" para 0, "G" para 1.
QString LetraTipoOperacion(qint64 tipo);

} // namespace velquin
