#!/bin/sh
# Installs the Debian packages the build needs, when they are missing. Idempotent; run as root.
set -eu
packages="cmake g++ make libgtest-dev liblapack-dev libblas-dev libbenchmark-dev libsundials-dev"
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
