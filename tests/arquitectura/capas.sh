#!/bin/bash
# Capas del programa: el núcleo (src/core) no ve ni las ventanas ni las órdenes; las
# órdenes (src/cli) solo ven, de las ventanas, el pintor de informes; las ventanas
# (src/gui) no escriben datos: ni SQL que escriba, ni grabar o borrar el búfer de una
# tabla, ni las escrituras de filas sueltas; todo pasa por los servicios del núcleo.
#   capas.sh CARPETA_SRC          sale con 1 y dice cada falta si alguna regla no se cumple
#   capas.sh --prueba             comprueba que las faltas plantadas se encuentran
set -u

comprobar() {
  local src=$1 faltas
  faltas=$(
    grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s*[<"](gui|cli)/' "$src/core" 2>/dev/null |
      sed 's/$/  (el núcleo no incluye ventanas ni órdenes)/'
    grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s*[<"]gui/' "$src/cli" 2>/dev/null |
      grep -v 'gui/informes/PintorInforme\.h' |
      sed 's/$/  (las órdenes solo incluyen el pintor de informes)/'
    grep -rnEi --include='*.h' --include='*.cpp' \
      '"[^"]*\b(insert|replace)\s+into\b|"[^"]*\bdelete\s+from\b|"[^"]*\bupdate\s+[a-z_.]+\s+set\b' "$src/gui" 2>/dev/null |
      sed 's/$/  (las ventanas no escriben datos con SQL: usan un servicio del núcleo)/'
    grep -rnE --include='*.h' --include='*.cpp' \
      '(\.|->)(Post|Delete)\(\)|\b(InsertarFila|CambiarFila|BorrarFila)\(' "$src/gui" 2>/dev/null |
      sed 's/$/  (las ventanas no graban tablas: usan un servicio del núcleo)/'
  )
  if [ -n "$faltas" ]; then
    echo "$faltas"
    return 1
  fi
  return 0
}

prueba() {
  local tmp caso bien=0
  tmp=$(mktemp -d) || return 2
  trap 'rm -rf "$tmp"' RETURN
  # caso: fichero, línea, resultado esperado (0 bien, 1 falta)
  while IFS='|' read -r caso fichero linea esperado; do
    rm -rf "$tmp/src" && mkdir -p "$tmp/src/core/x" "$tmp/src/cli" "$tmp/src/gui/x"
    printf '#include "core/x/Bien.h"\n' >"$tmp/src/core/x/Bien.cpp"
    mkdir -p "$(dirname "$tmp/src/$fichero")"
    printf '%s\n' "$linea" >"$tmp/src/$fichero"
    salida=$(comprobar "$tmp/src")
    obtenido=$?
    if [ "$obtenido" != "$esperado" ] || { [ "$esperado" = 1 ] && ! grep -q "$fichero" <<<"$salida"; }; then
      echo "caso '$caso': se esperaba $esperado y salió $obtenido: $salida"
      bien=1
    fi
  done <<'CASOS'
núcleo con ventana|core/x/Malo.cpp|#include "gui/principal/Arranque.h"|1
núcleo con orden|core/x/Malo.h|  #  include <cli/Orden.h>|1
orden con ventana|cli/Malo.cpp|#include "gui/principal/InstanciaUnica.h"|1
orden con el pintor|cli/Bien.cpp|#include "gui/informes/PintorInforme.h"|0
ventana con núcleo|gui/x/Bien.cpp|#include "core/comun/Dinero.h"|0
ventana que borra con SQL|gui/x/Malo.cpp|    db.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE pClase = ?1"), {c});|1
ventana que cambia con SQL|gui/x/Malo.cpp|  QStringLiteral("update BdCuentas set Saldo = 0")|1
ventana que añade con SQL|gui/x/Malo.cpp|    "INSERT INTO BdAgenda (Nombre) VALUES (?1)"|1
ventana que graba el búfer|gui/x/Malo.cpp|        t.Post();|1
ventana que borra la fila|gui/x/Malo.cpp|    FormDatos()->TblCuentas.Delete();|1
ventana con escritura suelta|gui/x/Malo.cpp|    BorrarFila(db, QStringLiteral("BdAgenda"), id);|1
ventana que lee con SQL|gui/x/Bien.cpp|    s.Texto(QStringLiteral("SELECT Grupo FROM BdGrupos WHERE pClase = ?1 ORDER BY Grupo"));|0
ventana con texto de usuario|gui/x/Bien.cpp|    MostrarAviso(QStringLiteral("Actualizar saldos"), QStringLiteral("Se borrarán los datos."));|0
ventana que añade al búfer|gui/x/Bien.cpp|    t.Append(); t.Edit(); t.Cancel();|0
CASOS
  return $bien
}

if [ "${1:-}" = "--prueba" ]; then
  prueba
  exit $?
fi
[ -d "${1:-}" ] || { echo "uso: capas.sh CARPETA_SRC | --prueba" >&2; exit 2; }
comprobar "$1"
