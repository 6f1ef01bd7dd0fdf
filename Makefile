# Velquin: órdenes de trabajo. `make run` y `make test` hacen toda la preparación.
BUILD ?= build
JOBS ?= $(shell nproc)
PAQUETES = cmake ninja-build g++ pkg-config ccache \
  qt6-base-dev qt6-translations-l10n \
  libsqlite3-dev zlib1g-dev nettle-dev libargon2-dev libofx-dev libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 oxygen-icon-theme xvfb xauth poppler-utils \
  clang libclang-rt-14-dev strace \
  qt6-svg-dev dpkg-dev desktop-file-utils appstream lintian man-db
# make install: PREFIX=/usr/local por omisión; DESTDIR para instalar en otra raíz.
PREFIX ?= /usr/local
N ?= 5000
DIR ?= $(BUILD)/demo

.PHONY: all deps build run test bench demo capturas install paquete clean

# Carpeta de las capturas: DIR=... en la línea de órdenes; si no, $(BUILD)/capturas.
CAPTURAS = $(if $(filter command line,$(origin DIR)),$(DIR),$(BUILD)/capturas)

all: build

deps:
	@faltan=""; for p in $(PAQUETES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || faltan="$$faltan $$p"; \
	done; \
	if [ -z "$$faltan" ]; then echo "Dependencias: todo instalado."; exit 0; fi; \
	echo "Faltan paquetes:$$faltan"; \
	if [ "$$(id -u)" != "0" ]; then \
	  echo "ERROR: hace falta ser root para instalarlos (sudo make deps)."; exit 1; fi; \
	export DEBIAN_FRONTEND=noninteractive; \
	apt-get update -qq && apt-get install -y -qq --no-install-recommends $$faltan

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/velquin

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps build
	@set -e; for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

capturas: deps build
	rm -rf $(BUILD)/capturas_home
	QT_QPA_PLATFORM=offscreen VELQUIN_LOCALE=es_ES VELQUIN_HOME=$(BUILD)/capturas_home $(BUILD)/tools/capturas $(CAPTURAS)

demo: deps build
	$(BUILD)/tools/generador_demo --apuntes $(N) --carpeta $(DIR)
	mkdir -p $(DIR)_extractos && cp tools/demo/extractos/* $(DIR)_extractos/
	@echo "Extractos del banco de ejemplo (Norma 43, OFX, QIF y CSV) en $(DIR)_extractos"

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Paquete Debian velquin_<versión>_<arquitectura>.deb en $(BUILD), del árbol ya compilado.
paquete: deps build
	paquete/construir_deb.sh $(BUILD) $(BUILD)

clean:
	rm -rf $(BUILD)
