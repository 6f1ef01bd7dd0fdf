#!/usr/bin/env python3
"""Estudio de fallos de las copias de seguridad.

Mata con SIGKILL el programa de verdad en un momento al azar de una restauración
(`velquin restaurar`) y de una copia (`velquin copia`), vuelve a empezar con una
orden y comprueba lo que queda:

- restauración: la carpeta tiene exactamente los datos anteriores o los de la copia
  (huella de todas las filas de las catorce tablas), los mismos ficheros que antes
  y nada más, y no queda la carpeta Temp;
- copia: el destino es la copia anterior intacta o una copia nueva completa (que
  `copia --comprobar` da por buena), la carpeta de datos no cambia y la copia
  siguiente no deja ficheros temporales junto al destino.

Uso: tools/estudio_fallos_copias.py [--velquin build/velquin]
       [--generador build/tools/generador_demo] [--veces 50] [--apuntes 20000] [--semilla 1]
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def huella_tablas(carpeta):
    h = hashlib.sha256()
    for f in sorted(os.listdir(carpeta)):
        if not f.endswith(".dat"):
            continue
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(carpeta, f), uri=True)
        h.update(f.encode())
        h.update(repr(db.execute("PRAGMA user_version").fetchall()).encode())
        objetos = db.execute("SELECT type, name, sql FROM sqlite_master ORDER BY name").fetchall()
        h.update(repr(objetos).encode())
        for tipo, nombre, _ in objetos:
            if tipo == "table":
                for fila in db.execute('SELECT * FROM "%s"' % nombre.replace('"', '""')):
                    h.update(repr(fila).encode())
        db.close()
    return h.hexdigest()


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--velquin", default="build/velquin")
    a.add_argument("--generador", default="build/tools/generador_demo")
    a.add_argument("--veces", type=int, default=50)
    a.add_argument("--apuntes", type=int, default=20000)
    a.add_argument("--semilla", type=int, default=1)
    o = a.parse_args()
    random.seed(o.semilla)
    velquin = os.path.abspath(o.velquin)

    base = tempfile.mkdtemp(prefix="velquin-estudio-")
    home = os.path.join(base, "programa")
    os.makedirs(home)
    env = dict(os.environ, VELQUIN_HOME=home, VELQUIN_LOCALE="es_ES", HOME=home)
    env.pop("VELQUIN_CLAVE", None)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)

    def orden(*args, comprobar=True):
        r = subprocess.run([velquin, *args], env=env, capture_output=True, text=True)
        if comprobar and r.returncode != 0:
            sys.exit("falla %s: %s" % (" ".join(args), r.stderr))
        return r

    anteriores = os.path.join(base, "anteriores")
    copiados = os.path.join(base, "copiados")
    for carpeta, semilla in ((anteriores, 1), (copiados, 2)):
        subprocess.run([o.generador, "--apuntes", str(o.apuntes), "--carpeta", carpeta, "--semilla", str(semilla)],
                       check=True, capture_output=True)
    archivo = os.path.join(base, "copia.bck")
    orden("copia", "--carpeta", copiados, archivo)
    datos = os.path.join(base, "Datos")

    def poner_anteriores():
        shutil.rmtree(datos, ignore_errors=True)
        shutil.copytree(anteriores, datos)

    def empezar():
        return orden("copia", "--carpeta", datos, os.path.join(base, "arranque.bck"), comprobar=False)

    poner_anteriores()
    empezar()
    viejos = huella_tablas(datos)
    t0 = time.monotonic()
    orden("restaurar", archivo, "--carpeta", datos, "--si")
    duracion = time.monotonic() - t0
    empezar()
    nuevos = huella_tablas(datos)
    assert viejos != nuevos

    resultados = {"anteriores": 0, "copia": 0, "terminada": 0, "MAL": 0}
    for i in range(o.veces):
        poner_anteriores()
        p = subprocess.Popen([velquin, "restaurar", archivo, "--carpeta", datos, "--si"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        espera = random.uniform(0, duracion * 1.1)
        time.sleep(espera)
        p.send_signal(signal.SIGKILL)
        terminada = p.wait() == 0
        r = empezar()
        h = huella_tablas(datos)
        ficheros = sorted(os.listdir(datos))
        bien = (r.returncode == 0 and ficheros == sorted(os.listdir(anteriores))
                and not os.path.exists(os.path.join(home, "Temp")) and h in (viejos, nuevos))
        que = "MAL" if not bien else ("terminada" if terminada else ("copia" if h == nuevos else "anteriores"))
        resultados[que] += 1
        print("restauración %3d: muerta a los %.3f s -> %s%s" % (
            i + 1, espera, que, "" if bien else " (%s; %s)" % (ficheros, r.stderr.strip())))
    print("Restauración: %d veces: %s" % (o.veces, resultados))

    # Copias: el destino tiene una copia anterior buena.
    poner_anteriores()
    destino = os.path.join(base, "destino")
    os.makedirs(destino)
    final = os.path.join(destino, "semanal.bck")
    orden("copia", "--carpeta", anteriores, final)
    with open(final, "rb") as f:
        anterior = f.read()
    t0 = time.monotonic()
    orden("copia", "--carpeta", datos, os.path.join(base, "medida.bck"))
    duracion = time.monotonic() - t0
    huella_datos = huella_tablas(datos)
    copias = {"anterior": 0, "nueva": 0, "MAL": 0}
    for i in range(o.veces):
        with open(final, "wb") as f:
            f.write(anterior)
        p = subprocess.Popen([velquin, "copia", "--carpeta", datos, final], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        espera = random.uniform(0, duracion * 1.1)
        time.sleep(espera)
        p.send_signal(signal.SIGKILL)
        p.wait()
        with open(final, "rb") as f:
            ahora = f.read()
        nueva = ahora != anterior
        comprobada = orden("copia", "--comprobar", final, comprobar=False).returncode == 0
        # La copia siguiente en la misma carpeta no deja temporales.
        orden("copia", "--carpeta", datos, os.path.join(destino, "otra.bck"))
        restos = [f for f in os.listdir(destino) if f.endswith(".tmp")]
        bien = comprobada and not restos and huella_tablas(datos) == huella_datos
        que = "MAL" if not bien else ("nueva" if nueva else "anterior")
        copias[que] += 1
        print("copia %3d: muerta a los %.3f s -> %s%s" % (i + 1, espera, que, "" if bien else " (restos %s)" % restos))
    print("Copia: %d veces: %s" % (o.veces, copias))
    shutil.rmtree(base, ignore_errors=True)
    return 0 if resultados["MAL"] == 0 and copias["MAL"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
