#pragma once
// Botón de calculadora junto a un campo numérico: abre la calculadora con el
// valor del campo y, con "&Enviar", escribe en él el resultado.
//
// Uso: auto *b = new tBotonCalculadora(ventana); b->FijarEditComp(EditImporte);
// sin disposición se coloca solo a la derecha del campo al mostrarse; en una
// disposición basta con añadirlo justo después del campo. Sin campo abre una
// calculadora sin envío.
#include "gui/comun/tBotonCampo.h"

namespace velquin {

class tBotonCalculadora : public tBotonCampo {
    Q_OBJECT
public:
    explicit tBotonCalculadora(QWidget *padre = nullptr);

    bool fVacio = false; // el campo puede quedar vacío

    // Valor de un texto de campo: el formato de la calculadora o un importe con
    // separador de miles. false si no es un número, con el motivo en `motivo`.
    static bool LeerCampo(const QString &texto, double *valor, QString *motivo = nullptr);

public Q_SLOTS:
    void AbrirCalculadora();

Q_SIGNALS:
    // Se ha escrito el resultado en el campo.
    void Enviado(double valor);

protected:
    bool HabilitadoSinCampo() const override { return true; }
};

} // namespace velquin
