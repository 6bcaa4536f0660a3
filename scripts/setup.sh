#!/bin/sh
# Installs the Debian packages the build needs, when they are missing. Idempotent; run as root.
set -eu
# KRT draws with Cairo (PNG, PDF, SVG, X window) and the Hershey stroke fonts; its tests read the
# pictures back with hp2xx and pdfinfo (poppler-utils) and open a window under Xvfb. clang-14 and
# libclang-rt-14-dev: the sanitizer build and the fuzz targets (scripts/sanitize.sh).
packages="cmake g++ make pkg-config libgtest-dev liblapack-dev libblas-dev libbenchmark-dev libsundials-dev
  libcairo2-dev libx11-dev hershey-fonts-data hp2xx poppler-utils xvfb clang-14 libclang-rt-14-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing
fi
