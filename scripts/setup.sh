#!/bin/sh
# Installs the Debian packages the build needs, when they are missing. Idempotent; run as root.
set -eu
# clang-14 and libclang-rt-14-dev: the sanitizer build and the fuzz targets (scripts/sanitize.sh).
packages="cmake g++ make libgtest-dev liblapack-dev libblas-dev libbenchmark-dev libsundials-dev clang-14 libclang-rt-14-dev"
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
