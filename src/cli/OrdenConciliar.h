#pragma once
// `velquin conciliar` y la conciliación de `velquin importar --conciliar`.
#include <QList>
#include <QString>

namespace velquin {

class TFormDatos;
struct tCuentaExtracto;

namespace cli {

// Cuenta por su nombre (igual sin distinguir mayúsculas o, si no, la primera que empieza
// así); lanza EErrorUso si no hay ninguna. En `nombre`, el nombre exacto.
qint64 BuscarCuentaOrden(TFormDatos &datos, const QString &texto, QString *nombre);

// Concilia la cuenta con la cuenta del fichero recién importada: los importados y los
// duplicados hallados, punteados. Si cuadra con el banco, cierra el extracto y devuelve
// 0; si no, lo deja abierto (pospuesto), dice por qué y devuelve 2.
int ConciliarConFichero(TFormDatos &datos, qint64 cuenta, const QString &nombreCuenta,
                        const tCuentaExtracto &fichero, const QList<qint64> &importados, const QString &nombreFichero);

} // namespace cli
} // namespace velquin
