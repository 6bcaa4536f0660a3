#!/bin/sh
# Builds the programs and runs the examples (examples/): the chamber experiment under blacklights,
# whose O3, NO2 and PAN KRT then draws as a PNG file, and the outdoor day under the built-in sun, in
# a fresh run directory.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
run=build/example
rm -rf "$run"
mkdir -p "$run"
cp examples/* "$run"/
cd "$run"
fail() {
  echo "example: $1" >&2
  exit 1
}
# Runs KIVO77 on <run>.INT and checks that it ends INT OK; prints the maxima of STATUS.TMP.
example() {
  status=0
  ../KIVO77 "$1" </dev/null || status=$?
  echo
  [ "$status" -eq 0 ] || fail "KIVO77 $1 ended with exit code $status"
  [ -f STATUS.TMP ] || fail "no STATUS.TMP after $1"
  first=$(tr -d '\r' <STATUS.TMP | head -n 1)
  case "$first" in
    "INT OK"*) ;;
    *) fail "STATUS.TMP says \"$first\" (see $run/$1.OUT)" ;;
  esac
  for f in "$1.OUT" "$1.CSV"; do
    [ -s "$f" ] || fail "$run/$f is missing"
  done
  echo "example: $1 ended INT OK. Maxima (ppm, at minutes) from STATUS.TMP:"
  tr -d '\r' <STATUS.TMP | sed -n 's/^MAX /  /p'
}
example CHAMBER
for f in CALC0001.CDT CHAMBER.EXT; do
  [ -s "$f" ] || fail "$run/$f is missing"
done
echo "  listing:          $run/CHAMBER.OUT"
echo "  calc data file:   $run/CALC0001.CDT (calc number 1, logged in $run/CALC.LOG)"
echo "  calc list file:   $run/CHAMBER.EXT (the calculation by its name, EXPT1)"
echo "  CSV file:         $run/CHAMBER.CSV"
# The plot, into a PNG file even where a display could show it in a window.
status=0
env -u DISPLAY ../KRT CHAMBER VGA ALL </dev/null || status=$?
echo
[ "$status" -eq 0 ] || fail "KRT CHAMBER ended with exit code $status"
[ -s CHAMBER.S1.png ] || fail "$run/CHAMBER.S1.png is missing"
echo "  plot:             $run/CHAMBER.S1.png (KRT CHAMBER: O3, NO2 and PAN)"
echo
example OUTDOOR
echo "  listing:          $run/OUTDOOR.OUT"
echo "  CSV file:         $run/OUTDOOR.CSV"
