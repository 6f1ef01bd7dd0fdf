#!/bin/sh
# Paquete Debian del programa ya compilado: instala el árbol de compilación en una
# carpeta de trabajo (sin volver a compilar), calcula las dependencias de las
# bibliotecas con dpkg-shlibdeps y construye velquin_<versión>_<arquitectura>.deb.
# Uso: paquete/construir_deb.sh CARPETA_COMPILACION CARPETA_SALIDA
set -eu

compilacion=$(cd "$1" && pwd)
salida=$(mkdir -p "$2" && cd "$2" && pwd)
fuentes=$(cd "$(dirname "$0")/.." && pwd)
instalacion="$compilacion/instalacion"

# version, mantenedor y web, como los fijó CMake.
. "$instalacion/paquete.sh"
arquitectura=$(dpkg --print-architecture)

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/velquin-paquete.XXXXXX")
trap 'rm -rf "$trabajo"' EXIT
raiz="$trabajo/raiz"

# Los ficheros del programa, como los deja `cmake --install` en /usr.
DESTDIR="$raiz" cmake --install "$compilacion" --prefix /usr --strip >/dev/null
doc="$raiz/usr/share/doc/velquin"
mkdir -p "$doc"
install -m 0644 "$fuentes/paquete/copyright" "$doc/copyright"
install -m 0644 "$instalacion/changelog.gz" "$doc/changelog.gz"

# Dependencias: las bibliotecas que usa el ejecutable y lo que se carga en marcha
# (los iconos de las barras, las letras con que se miden y pintan los informes).
mkdir -p "$trabajo/debian"
printf 'Source: velquin\n\nPackage: velquin\nArchitecture: any\n' >"$trabajo/debian/control"
bibliotecas=$(cd "$trabajo" && dpkg-shlibdeps -O "$raiz/usr/bin/velquin" 2>"$trabajo/shlibdeps.txt" |
    sed -n 's/^shlibs:Depends=//p')
if [ -z "$bibliotecas" ]; then
    cat "$trabajo/shlibdeps.txt" >&2
    echo "dpkg-shlibdeps no ha dado las dependencias del programa" >&2
    exit 1
fi
dependencias="$bibliotecas, oxygen-icon-theme, fonts-liberation2, fonts-dejavu-core"

tamano=$(du -sk --apparent-size "$raiz/usr" | cut -f1)
mkdir -p "$raiz/DEBIAN"
sed -e "s|@VERSION@|$version|" -e "s|@ARQUITECTURA@|$arquitectura|" -e "s|@MANTENEDOR@|$mantenedor|" \
    -e "s|@TAMANO@|$tamano|" -e "s|@DEPENDENCIAS@|$dependencias|" -e "s|@WEB@|$web|" \
    "$fuentes/paquete/control.in" >"$raiz/DEBIAN/control"
(cd "$raiz" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$raiz/DEBIAN/md5sums"
chmod 0644 "$raiz/DEBIAN/control" "$raiz/DEBIAN/md5sums"
find "$raiz" -type d -exec chmod 0755 {} +

deb="$salida/velquin_${version}_${arquitectura}.deb"
dpkg-deb --root-owner-group -Zxz --build "$raiz" "$deb" >/dev/null
echo "$deb"
