#!/bin/sh
# Runs one end-to-end case of KRT in a fresh temporary directory: krt_e2e.sh PROGRAM CASE; the case
# example also takes KIVO77, the folder of its model file and the examples folder, the case
# measured_run the examples folder.
# Exit code 77 means the case was skipped (a tool it needs is not installed).
set -u
prog=$1
case_name=$2
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}

# Runs KRT with the given arguments, no keyboard input and no display; console text goes to out.txt
# with the carriage returns removed, so that each screen line is one line of the file.
run() {
    env -u DISPLAY "$prog" "$@" </dev/null >raw.txt 2>err.txt
    rc=$?
    tr -d '\r' <raw.txt >out.txt
}
# As run, with the keyboard's lines (a printf format) piped in: the answers of the dialogue.
answer() {
    keys=$1
    shift
    printf "$keys" | env -u DISPLAY "$prog" "$@" >raw.txt 2>err.txt
    rc=$?
    tr -d '\r' <raw.txt >out.txt
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1"; }
expect_line() { grep -qxF -- "$1" out.txt || fail "no console line '$1'"; }
expect_file() { [ -s "$1" ] || fail "no file $1"; }
expect_no_file() { [ ! -e "$1" ] || fail "unexpected file $1"; }
expect_hpgl() {
    expect_file "$1"
    [ "$(head -c 3 "$1")" = "IN;" ] || fail "$1 does not start with IN;"
    hp2xx -q -m png -f "$1.png" "$1" >/dev/null 2>&1 || fail "hp2xx cannot render $1"
    expect_file "$1.png"
}
expect_png() {
    expect_file "$1"
    [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e47" ] || fail "$1 is no PNG file"
}
expect_pages() {
    pages=$(pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p')
    [ "$pages" = "$2" ] || fail "$1 has '$pages' pages, expected $2"
}

# Three sets of one channel each; a specification of one set.
printf 'THREE SETS\r\n*  first\r\n1 one\r\n0 0\r\n1 1\r\n\r\n*  second\r\n2 two\r\n0 0\r\n2 1\r\n\r\n*  third\r\nA three\r\n1 1\r\n3 2\r\n' >FIG.KRT
printf 'ONE SET\r\n1 curve\r\n0 0\r\n1 1\r\n' >ONE.KRT

case $case_name in
usage)
    run
    expect_rc 2
    printf '\r\n%s' \
        "Usage:  KRT KRTfile '[outcode [font thickness]' choice(s)" 'Where "outcode" can be:' \
        '      VGA       VGA display' '      EGA       EGA display' '      P24       24-pin printer' \
        '      PRINter   24-pin printer' '      P9        9-pin printer' '      HPLAser   HP Laser (150 dpi)' \
        '      HPPLotter HP Plotter (COM1)' '      HPGL      HPGL file' '' '"font" can be:' \
        '      S         SIMPLEX (default for CRT)' '      D         DUPLEX  (default otherwise)' '' \
        '"thickness" can be 1 (default) or 2' '' \
        '"Choices" can be set numbers to plot, or "ALL" to plot all sets.' >expected.txt
    printf '\r\n' >>expected.txt
    cmp -s raw.txt expected.txt || fail "the usage text differs: $(cmp raw.txt expected.txt)"
    run FIG ALL
    expect_rc 2
    cmp -s raw.txt expected.txt || fail "FIG ALL does not show the usage text"
    run FIG P24X 1
    expect_rc 2
    ;;
missing)
    run NOPE VGA ALL
    expect_rc 3
    expect_line "File = NOPE.KRT does not exist."
    ;;
no_data)
    printf 'TITLE\r\n! nothing but a comment\r\n' >EMPTY.KRT
    run EMPTY HPGL ALL
    expect_rc 5
    expect_line "No data to plot."
    expect_no_file EMPTY.S1
    ;;
hpgl_quoted_group)
    printf 'left from an earlier run' >FIG.S3
    run FIG "hpgl d 2" 3 2
    expect_rc 0
    expect_line "HPGL file: FIG.S3"
    expect_line "HPGL file: FIG.S2"
    expect_hpgl FIG.S3
    expect_hpgl FIG.S2
    expect_no_file FIG.S1
    rm FIG.S2 FIG.S3
    run FIG HPGL 2+
    expect_hpgl FIG.S2
    expect_hpgl FIG.S3
    expect_no_file FIG.S1
    ;;
one_set)
    run ONE HPGL 3
    expect_rc 0
    expect_line "HPGL file: ONE.S1"
    expect_hpgl ONE.S1
    expect_no_file ONE.S3
    ;;
screens_png)
    run FIG VGA ALL
    expect_rc 0
    for s in 1 2 3; do
        expect_line "PNG file: FIG.S$s.png"
        expect_png FIG.S$s.png
    done
    run FIG EGA 02
    expect_rc 0
    expect_png FIG.S02.png
    ;;
printers_pdf)
    run FIG P24 1 3
    expect_rc 0
    expect_line "PDF file: FIG.pdf"
    expect_pages FIG.pdf 2
    run FIG HPLASER ALL
    expect_pages FIG.pdf 3
    run FIG "P9 s 1" 2
    expect_pages FIG.pdf 1
    ;;
plotter_hgl)
    run FIG HPPLOTTER ALL
    expect_rc 0
    expect_line "HP-GL file: FIG.hgl"
    expect_hpgl FIG.hgl
    [ "$(grep -o 'IN;' FIG.hgl | wc -l)" -eq 3 ] || fail "FIG.hgl does not hold three plots"
    ;;
interrupt_at_the_window)
    command -v Xvfb >/dev/null 2>&1 || exit 77
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt 2>/dev/null &
    xvfb=$!
    i=0
    while [ ! -s display.txt ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s display.txt ] || { fail "Xvfb did not start"; exit 1; }
    DISPLAY=":$(cat display.txt)" "$prog" FIG VGA 1 2 </dev/null >raw.txt 2>err.txt &
    krt=$!
    sleep 1
    kill -0 "$krt" 2>/dev/null || fail "KRT did not wait at its window"
    kill -INT "$krt"
    i=0
    while kill -0 "$krt" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    if kill -0 "$krt" 2>/dev/null; then
        kill -9 "$krt"
        fail "KRT went on waiting after Ctrl-C"
    fi
    wait "$krt"
    rc=$?
    expect_rc 1
    expect_no_file FIG.S1.png
    ;;
dialogue)
    printf 'SETS\r\n* one\r\n1 a\r\n0 0\r\n1 1\r\n\r\n* two\r\n1 b\r\n0 0\r\n2 2\r\n\r\n* three\r\nA c\r\n0 1\r\n2 3\r\n3 MAX\r\n' >SETS.KRT
    answer '2\nN\nN\nN\nx\nDUM\n\n' SETS HPGL
    expect_rc 0
    for line in "HPGL file: SETS.S2" "HPGL file: SETS.S3" "No more selections" "HPGL file: SETS.S1" \
        '"x" is not a valid selection.' "Data dumped in file = KRTDUMP.OUT"; do
        expect_line "$line"
    done
    [ "$(grep -c '^Select a set to plot (<CR> to end, ALL for all):  ' out.txt)" -eq 7 ] || fail "not asked 7 times"
    listed=$(printf '%-40s%s' '    1) one' '  2) two')
    [ "$(grep -cxF "$listed" out.txt)" -eq 7 ] || fail "the list is not shown"
    for s in 1 2 3; do expect_hpgl SETS.S$s; done
    printf 'SETS\r\n\r\n1 a\r\n  0.0000E+00  0.0000E+00\r\n  1.0000E+00  1.0000E+00\r\n\r\n1 b\r\n  0.0000E+00  0.0000E+00\r\n  2.0000E+00  2.0000E+00\r\n\r\nA c\r\n  0.0000E+00  1.0000E+00\r\n  2.0000E+00  3.0000E+00\r\n' >expected.txt
    # Set 3 was drawn before the dump, which may have put the top of its axis in place of MAX.
    head -n 13 KRTDUMP.OUT | cmp -s - expected.txt || fail "KRTDUMP.OUT differs: $(head -n 13 KRTDUMP.OUT | cmp - expected.txt)"
    [ "$(sed -n 14p KRTDUMP.OUT | cut -c1-12)" = "  3.0000E+00" ] || fail "KRTDUMP.OUT: no last point"
    [ "$(wc -l <KRTDUMP.OUT)" -eq 14 ] || fail "KRTDUMP.OUT has $(wc -l <KRTDUMP.OUT) lines"
    answer '' SETS HPGL
    expect_rc 0
    expect_line "Select a set to plot (<CR> to end, ALL for all):  "
    ;;
measured_run)
    cp "$3/EXPT1.TLM" . || exit 1
    printf 'MEASURED\r\n%%RUN TELM EXPT1\r\n%%NONE TELM NONE\r\n* Ozone\r\nA %%RUN O3;49 O3 measured\r\n2 %%RUN TEND;0 end\r\n* NO2\r\nC %%RUN NO2;42 NO2 measured\r\nA %%RUN NO2;49 instrument 49\r\nB %%NONE O3;0 no such run\r\n' >RUN.KRT
    answer 'DUM\n1\n2\n\n' RUN HPGL
    expect_rc 0
    expect_line "Not found:  Name = NO2     , inst =      49 side =   -9999, run = EXPT1"
    expect_line "File = .\\NONE.TLM does not exist."
    expect_hpgl RUN.S1
    expect_hpgl RUN.S2
    # The analysers' 27 points: one before the run's start and one after its end left out, and
    # the O3 point flagged "?" at 12:00 (minute 150), the NO2 point missing at 13:00 (minute 210).
    tr -d '\r' <KRTDUMP.OUT >dump.txt
    points() { awk -v ch="$1" '$0 == ch { on = 1; next } on && NF == 0 { exit } on { print $1 }' dump.txt; }
    [ "$(points 'A O3 measured' | wc -l)" -eq 24 ] || fail "O3 has $(points 'A O3 measured' | wc -l) points"
    [ "$(points 'C NO2 measured' | wc -l)" -eq 24 ] || fail "NO2 has $(points 'C NO2 measured' | wc -l) points"
    [ "$(points 'A O3 measured' | head -n 1)" = "0.0000E+00" ] || fail "O3 does not start at minute 0"
    [ "$(points 'A O3 measured' | tail -n 1)" = "3.6000E+02" ] || fail "O3 does not end at minute 360"
    points 'A O3 measured' | grep -qx '1.5000E+02' && fail "the flagged O3 point is plotted"
    points 'C NO2 measured' | grep -qx '2.1000E+02' && fail "the missing NO2 point is plotted"
    [ "$(points '2 end')" = "$(printf '3.6000E+02\n3.6000E+02')" ] || fail "no TEND line at minute 360"
    grep -q 'instrument 49' dump.txt && fail "the channel of another instrument is in the dump"
    ;;
example)
    # The README's plot of the example run: KIVO77 stores the calculation, KRT draws its O3, NO2 and
    # PAN in the pens of their styles (colours 0, 10 and 11) without a message.
    mkdir models run
    cp "$4/KIVO77.MOD" models/
    cp "$5"/* run/
    cd run || exit 1
    "$3" CHAMBER </dev/null >kivo.txt 2>&1 || fail "KIVO77 CHAMBER ended with exit code $?"
    run CHAMBER HPGL ALL
    expect_rc 0
    [ "$(cat out.txt)" = "
HPGL file: CHAMBER.S1" ] || fail "KRT wrote more than the plot file's name: $(cat out.txt)"
    expect_hpgl CHAMBER.S1
    for pen in SP1 SP3 SP4; do
        grep -q "$pen;" CHAMBER.S1 || fail "no curve drawn with $pen in CHAMBER.S1"
    done
    run CHAMBER VGA ALL
    expect_rc 0
    expect_png CHAMBER.S1.png
    ;;
*)
    fail "no such case"
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
