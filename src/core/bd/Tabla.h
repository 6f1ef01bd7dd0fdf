#pragma once
// Objeto tabla: cursor sobre una tabla con un índice (orden), un filtro en la
// sintaxis del programa, búsquedas, marcadores y un búfer de edición.
//
// Al abrir, refrescar o cambiar filtro u orden se lee la lista ordenada de
// IdRegistro que pasan (una consulta); el cursor es una posición en esa lista,
// las filas se leen por IdRegistro en bloques y se guardan en una caché pequeña.
#include <vector>
#include <QHash>

#include "core/bd/ConjuntoDatos.h"
#include "core/bd/EscrituraFilas.h"
#include "core/bd/Filtro.h"

namespace velquin {

struct OpcionesLocate {
    bool sinMayusculas = false; // textos comparados en mayúsculas españolas
    bool parcial = false;       // el texto del campo empieza por el valor
};

class tTabla : public tConjuntoDatos {
    Q_OBJECT
public:
    tTabla(tConexion &conexion, const QString &tabla, const QString &nombreObjeto = QString(),
           QObject *parent = nullptr);
    ~tTabla() override;

    const DefTabla &Definicion() const { return *m_def; }
    QString NombreTabla() const { return m_def->nombre; }
    QString Fichero() const;

    void Abrir() override;
    void Cerrar() override;
    void Refresh() override;

    // Orden: nombre de un índice de la tabla; vacío o "primary" = por IdRegistro.
    void FijarIndice(const QString &indice);
    QString Indice() const { return m_indice; }
    QStringList CamposIndice() const { return m_camposIndice; }

    // Filtro en la sintaxis del programa; se aplica mientras Filtrado() sea true.
    void FijarFiltro(const QString &texto);
    QString Filtro() const { return m_filtro; }
    void FijarFiltrado(bool filtrado);
    bool Filtrado() const { return m_filtrado; }
    // Fija el texto y activa el filtro (un texto vacío deja pasar todo).
    void AplicarFiltro(const QString &texto);
    // Condición SQL efectiva (vacía si no hay filtro activo) y orden SQL.
    QString CondicionSql() const;
    QString OrdenSql() const;

    int RecordCount() const override;

    // Busca el primer registro, en el orden actual y entre los que pasan el
    // filtro, cuyos campos valen lo dado (parámetros enlazados); se coloca en él.
    bool Locate(const QStringList &campos, const QVariantList &valores, OpcionesLocate opciones = {});
    bool Locate(const QString &campo, const QVariant &valor, OpcionesLocate opciones = {});
    // Valor de `resultado` en el primer registro que cumple lo dado, sin mover el cursor.
    QVariant Lookup(const QStringList &campos, const QVariantList &valores, const QString &resultado);

    // Marcadores: el IdRegistro del registro.
    qint64 Marcador() const { return IdActual(); }
    bool IrAMarcador(qint64 marcador);
    qint64 IdActual() const;
    qint64 IdEnFila(int fila) const;
    int PosicionDeId(qint64 id) const; // -1 si no está en la lista

    // Edición a través de un único búfer.
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    // Refresh y los movimientos del cursor nunca graban el búfer: con cambios
    // pendientes se niegan (lanzan); sin cambios, lo cancelan.
    void Delete();
    bool Modificado() const;
    bool EnEdicion() const { return m_estado == Edicion || m_estado == Insercion; }
    // Lo escrito en el búfer, para grabarlo por un servicio: en un alta, los campos
    // con valor; en una edición, los cambiados. Nunca IdRegistro.
    tValoresFila ValoresBufer() const;

    void FijarValor(const QString &campo, const QVariant &valor);
    void FijarEntero(const QString &campo, qint64 valor) { FijarValor(campo, QVariant(valor)); }
    void FijarTexto(const QString &campo, const QString &valor) { FijarValor(campo, QVariant(valor)); }
    void FijarFecha(const QString &campo, const QDate &valor) { FijarValor(campo, QVariant(valor)); }
    void FijarLogico(const QString &campo, bool valor) { FijarValor(campo, QVariant(valor)); }
    void FijarImporte(const QString &campo, Dinero valor) { FijarValor(campo, QVariant::fromValue(valor)); }
    void FijarNulo(const QString &campo) { FijarValor(campo, QVariant()); }

    // Cambios ya grabados por otro camino (el servicio de apuntes los avisa solo):
    // el registro entra, sale o se recoloca en la lista sin volver a leerla entera.
    void AnotarAlta(qint64 id) { CambioEnTabla(tCambio{m_def->nombre, tCambio::Alta, id, {}}); }
    void AnotarBaja(qint64 id) { CambioEnTabla(tCambio{m_def->nombre, tCambio::Baja, id, {}}); }
    void AnotarCambio(qint64 id, const QStringList &campos)
    {
        CambioEnTabla(tCambio{m_def->nombre, tCambio::Valores, id, campos});
    }

    void CerrarPorConexion() override;
    void DatosRevertidos() override;
    void CambioEnTabla(const tCambio &cambio) override;

protected:
    const tFila *FilaEn(int fila) const override;
    const tFila *FilaActual() const override;
    void AntesDeMover() override;

private:
    void AsegurarLista() const;
    qint64 IdSinCargar() const;               // el registro actual sin volver a leer la lista
    const tFila *FilaPorId(qint64 id) const;  // de la caché o leída por IdRegistro
    void CargarLista() const;
    void LeerBloque(int fila) const;
    bool LeerFila(qint64 id, tFila &fila) const;
    void ComprobarCache() const;
    void MarcarObsoleta(qint64 seguir);
    void ExigirActiva() const;
    QString Columnas() const;
    bool AfectaAOrdenOFiltro(const QStringList &campos) const;
    // Mantenimiento de la lista sin volver a leerla (altas, bajas y cambios sueltos).
    bool PasaFiltro(qint64 id) const;
    bool ClaveOrden(qint64 id, QVariantList &clave) const;
    int InsertarOrdenado(qint64 id) const; // posición, o -1 si no pasa el filtro
    int QuitarId(qint64 id) const;         // posición que tenía, o -1
    void Reubicar(qint64 id) const;
    QString CondicionLocate(const QStringList &campos, const QVariantList &valores, OpcionesLocate op,
                            QVariantList &parametros) const;

    const DefTabla *m_def = nullptr;
    QString m_indice;
    QStringList m_camposIndice;
    QString m_filtro;
    tFiltroSql m_filtroSql;
    bool m_filtrado = false;
    bool m_usando = false;

    mutable std::vector<qint64> m_ids;
    mutable bool m_listaObsoleta = true;
    mutable qint64 m_idSeguir = 0;
    mutable QHash<qint64, tFila> m_cache;
    mutable quint64 m_generacionCache = 0;

    tFila m_bufer;
    QVector<bool> m_modificados;
};

} // namespace velquin
