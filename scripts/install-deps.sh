#!/bin/sh
# Installs everything the build, the tests and the benchmarks need, on Debian 12.
# Idempotent: does nothing when every package is already there.
set -e
# libnetcdf-dev reads the map's coastlines; gmt-gshhg-low brings them: the GSHHG shorelines,
# lakes, rivers and national borders at crude, low and intermediate resolution, as netCDF files
# in /usr/share/gmt-gshhg (about 5 MB, LGPL).
# python3-networkx reads the exported GraphML and GML back in the tests, python3-pil measures
# text in the figures test; without recommends they bring no fonts (extra fonts would change
# the pixel tests' text).
PACKAGES="build-essential cmake pkg-config qt6-base-dev qt6-svg-dev libgl-dev \
libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-liberation poppler-utils \
zlib1g-dev python3-networkx python3-pil help2man desktop-file-utils appstream dpkg-dev libnetcdf-dev gmt-gshhg-low libhts-dev"
# `--bench`: also the packages whose public examples the benchmarks use as data.
[ "$1" = "--bench" ] && PACKAGES="mrbayes"
# `--fuzz`: the compiler and runtime of the reader fuzzers (libFuzzer and sanitizers).
[ "$1" = "--fuzz" ] && PACKAGES="clang libclang-rt-dev"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "install-deps: missing packages:$missing; run this script as root" >&2; exit 1
  fi
fi
echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
