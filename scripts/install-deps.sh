#!/usr/bin/env bash
# Installs the Debian 12 packages Velatra needs (libgdal-dev: the benchmarks
# call GDAL in-process as their peer). With "--tests" it adds what
# the test suites use as independent counterparts (GDAL, zip, 7-Zip, an FTP server,
# GeographicLib, ImageMagick, Xvfb, two window managers (twm; openbox, which
# honours a panel's strut), xwininfo and xprop, xclip, gpsfake, xmllint, gpsbabel, a font with a bold
# italic face, a print server with a PDF queue); CI fails a test whose
# counterpart is missing. With "--fuzz"
# it adds clang and its libFuzzer runtime (scripts/fuzz.sh). With "--bench" it
# adds SPLAT!, the peer of bench_polar_coverage. Packages already
# present are skipped.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-serialport-dev libfreeimage-dev libcurl4-openssl-dev libzip-dev
  libjpeg-dev libxcb1-dev
  libgtest-dev libbenchmark-dev libcups2-dev
  libgdal-dev
)
test_packages=(
  gdal-bin zip unzip python3 python3-pyftpdlib openssl geographiclib-tools imagemagick
  xvfb xauth twm openbox x11-utils xfonts-base xclip gpsd-clients libxml2-utils fonts-dejavu-core
  poppler-utils gpsbabel xdotool
  socat gpsd direwolf iproute2 tinyproxy p7zip-full
  cups-daemon cups-client printer-driver-cups-pdf
)
fuzz_packages=(clang libclang-rt-14-dev)
bench_packages=(splat)

packages=("${build_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${test_packages[@]}") ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    --bench) packages+=("${bench_packages[@]}") ;;
    *) echo "unknown option: $arg (use --tests, --fuzz, --bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
