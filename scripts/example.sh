#!/bin/sh
# Builds the programs and runs the example chamber experiment (examples/) in a fresh run directory.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
run=build/example
rm -rf "$run"
mkdir -p "$run"
cp examples/* "$run"/
cd "$run"
status=0
../KIVO77 CHAMBER </dev/null || status=$?
echo
fail() {
  echo "example: $1" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "KIVO77 ended with exit code $status"
[ -f STATUS.TMP ] || fail "no STATUS.TMP"
first=$(tr -d '\r' <STATUS.TMP | head -n 1)
case "$first" in
  "INT OK"*) ;;
  *) fail "STATUS.TMP says \"$first\" (see $run/CHAMBER.OUT)" ;;
esac
for f in CHAMBER.OUT CALC0001.CDT CHAMBER.EXT CHAMBER.CSV; do
  [ -s "$f" ] || fail "$run/$f is missing"
done
echo "example: the run ended INT OK. Maxima (ppm, at minutes) from STATUS.TMP:"
tr -d '\r' <STATUS.TMP | sed -n 's/^MAX /  /p'
echo "  listing:          $run/CHAMBER.OUT"
echo "  calc data file:   $run/CALC0001.CDT (calc number 1, logged in $run/CALC.LOG)"
echo "  calc list file:   $run/CHAMBER.EXT (the calculation by its name, EXPT1)"
echo "  CSV file:         $run/CHAMBER.CSV"
