#!/bin/bash
# Paquete Debian: se construye del árbol compilado, se revisan sus ficheros con sus
# validadores y se instala en una raíz de prueba donde el programa instalado responde.
# Uso: prueba_paquete.sh CARPETA_COMPILACION CARPETA_FUENTES VERSION
set -uo pipefail

compilacion=$1
fuentes=$2
version=$3

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "SIN PROBAR: faltan dpkg-deb o dpkg-shlibdeps (paquete dpkg-dev)"
    exit 77
fi

fallos=0
falla() { echo "FALLO: $*"; fallos=$((fallos + 1)); }
trabajo=$(mktemp -d "${TMPDIR:-/tmp}/prueba-paquete.XXXXXX")
trap 'rm -rf "$trabajo"' EXIT
export VELQUIN_HOME="$trabajo/home" VELQUIN_LOCALE=es_ES LC_ALL=C.UTF-8

deb=$("$fuentes/paquete/construir_deb.sh" "$compilacion" "$trabajo") || { echo "FALLO: no se construye el paquete"; exit 1; }
arquitectura=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "velquin_${version}_${arquitectura}.deb" ] || falla "nombre del paquete: $(basename "$deb")"

echo "== Ficheros del paquete"
dpkg-deb -c "$deb" | tee "$trabajo/lista.txt"
sed -n 's|.* \./|/|p' "$trabajo/lista.txt" | sed 's| -> .*||' >"$trabajo/rutas.txt"
id=es.velquin.Velquin
esperados="/usr/bin/velquin /usr/share/man/man1/velquin.1.gz /usr/share/bash-completion/completions/velquin
/usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml /usr/share/mime/packages/$id.xml
/usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/doc/velquin/copyright /usr/share/doc/velquin/changelog.gz"
for lado in 16 22 24 32 48 64 128 256; do
    esperados="$esperados /usr/share/icons/hicolor/${lado}x${lado}/apps/$id.png"
done
for f in $esperados; do
    grep -qx "$f" "$trabajo/rutas.txt" || falla "falta $f"
done
grep -v '^/usr/' "$trabajo/rutas.txt" | grep -vx '/' && falla "ficheros fuera de /usr"

echo "== Control"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depende=$(dpkg-deb -f "$deb" Depends)
case "$depende" in *-dev*) falla "depende de paquetes de desarrollo: $depende" ;; esac
case "$depende" in *libqt6widgets6*) ;; *) falla "no depende de libqt6widgets6: $depende" ;; esac
# Sin guiones al instalar ni al quitar: nada puede tocar las carpetas de datos de nadie.
dpkg-deb -I "$deb" | grep -E '^ +[0-9]+ bytes, +[0-9]+ lines +[*]? *(pre|post)(inst|rm)' && falla "el paquete trae guiones"

raiz="$trabajo/raiz"
dpkg -x "$deb" "$raiz" || falla "dpkg -x"
velquin="$raiz/usr/bin/velquin"

echo "== Validadores"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$raiz/usr/share/applications/$id.desktop" || falla "desktop-file-validate"
else
    echo "SIN PROBAR: desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$raiz/usr/share/metainfo/$id.metainfo.xml" || falla "appstreamcli validate"
else
    echo "SIN PROBAR: appstreamcli"
fi
if command -v man >/dev/null; then
    avisos=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$raiz/usr/share/man/man1/velquin.1.gz" 2>&1 >/dev/null)
    [ -z "$avisos" ] || falla "avisos de la página de manual: $avisos"
else
    echo "SIN PROBAR: man"
fi
if command -v update-mime-database >/dev/null; then
    mkdir -p "$trabajo/mime/packages"
    cp "$raiz/usr/share/mime/packages/$id.xml" "$trabajo/mime/packages/"
    XDG_DATA_DIRS="$trabajo" update-mime-database "$trabajo/mime" 2>&1 | tee "$trabajo/mime.txt"
    [ -s "$trabajo/mime.txt" ] && falla "update-mime-database se queja del tipo de las copias"
    grep -q 'application/x-velquin-copia' "$trabajo/mime/globs2" || falla "el tipo de las copias no está en la base"
fi

echo "== El programa instalado"
salida=$("$velquin" --version) || falla "velquin --version sale con $?"
[ "$salida" = "Velquin Casa $version" ] || falla "velquin --version: $salida"
salida=$("$velquin" calcular prestamo cuota --capital 1000 --interes 12 --cuotas 12 --csv) || falla "calcular sale con $?"
echo "$salida"
echo "$salida" | grep -qE '^Cuota;88\.848' || falla "calcular: no da la cuota de 88,85"

echo "== Manual y ayuda dicen lo mismo"
if command -v man >/dev/null; then
    plano() { tr -s ' \t\n' '   ' | sed 's/^ //; s/ $//'; }
    manual=$(MANWIDTH=200 man -E UTF-8 -l "$raiz/usr/share/man/man1/velquin.1.gz" 2>/dev/null | col -b | plano)
    "$velquin" --help >"$trabajo/ayuda.txt" || falla "velquin --help"
    while IFS= read -r linea; do
        linea=$(printf '%s' "$linea" | plano)
        [ -z "$linea" ] && continue
        case "$manual" in *"$linea"*) ;; *) falla "la página de manual no dice: $linea" ;; esac
    done <"$trabajo/ayuda.txt"
fi

echo "== Completado de bash"
completa() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velquin; echo "${COMPREPLY[*]}"' \
        completado "$raiz/usr/share/bash-completion/completions/velquin" "$@"
}
mkdir -p "$trabajo/sitio/sub"
: >"$trabajo/sitio/copia.bck"
while IFS='|' read -r palabras esperado; do
    # shellcheck disable=SC2086
    obtenido=$(cd "$trabajo/sitio" && completa velquin $palabras)
    [ "$obtenido" = "$esperado" ] || falla "completado de '$palabras': '$obtenido' (se esperaba '$esperado')"
done <<'CASOS'
ca|calcular
--v|--version
--res|--restaurar
calcular pre|prestamo
calcular prestamo cu|cuota cuotas
calcular depreciacion a|acelerada
calcular --capital 10 inv|inversion
listado --orden cu|cuentas
listado --operacion g|gastos
importar x --formato o|ofx
listado --carpeta s|sub
restaurar co|copia.bck
listado --sin|--sin-traspasos
copia --carpeta sub --com|--comprobar
CASOS

if command -v lintian >/dev/null; then
    echo "== lintian"
    lintian --allow-root "$deb" | tee "$trabajo/lintian.txt"
    grep -q '^E:' "$trabajo/lintian.txt" && falla "lintian da errores"
fi

if [ "$fallos" -gt 0 ]; then
    echo "$fallos fallos"
    exit 1
fi
echo "Paquete correcto: $(basename "$deb")"
