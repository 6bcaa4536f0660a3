#!/bin/sh
# Runs one end-to-end case of KIVO77 in a fresh temporary directory: kivo77_e2e.sh PROGRAM CASE.
set -u
prog=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}

# Runs the program with the given arguments and no keyboard input; console text goes to out.txt
# with the carriage returns removed, so that each screen line is one line of the file.
run() {
    "$prog" "$@" </dev/null >raw.txt 2>err.txt
    rc=$?
    tr -d '\r' <raw.txt >out.txt
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1"; }
expect_line() { grep -qxF -- "$1" out.txt || fail "no console line '$1'"; }
expect_no_text() { ! grep -qF -- "$1" out.txt || fail "unexpected console text '$1'"; }
expect_file_line() { tr -d '\r' <"$1" | grep -qxF -- "$2" || fail "$1 has no line '$2'"; }
expect_status() {
    [ -f STATUS.TMP ] || { fail "no STATUS.TMP"; return; }
    [ "$(cat STATUS.TMP)" = "$(printf '%s\r' "$1")" ] || fail "STATUS.TMP is '$(cat STATUS.TMP)', expected '$1'"
}
calcs_line() { printf ' INT %-9s:%4d CALCS.  INT, TOT TIMES =' "$1" "$2"; }
expect_calcs() {
    tr -d '\r' <"$1.OUT" | grep -qF -- "$(calcs_line "$1" "$2")" || fail "$1.OUT does not report $2 calcs"
}

case $case_name in
usage)
    run
    expect_rc 1
    expect_line "Use:  KIVO77 intfilename [prmfilename]"
    ;;
no_run_input)
    run RUNX
    expect_rc 1
    expect_line "File = RUNX.INT does not exist."
    [ ! -e RUNX.OUT ] || fail "a listing was created"
    ;;
missing_prm_keeps_listing)
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    printf 'listing of the earlier run\n' >RUN.OUT
    run RUN OTHER
    expect_rc 2
    expect_line "File = OTHER.PRM does not exist."
    [ "$(cat RUN.OUT)" = "listing of the earlier run" ] || fail "the earlier listing was replaced"
    ;;
modeling_prm_created)
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    [ -f MODELING.PRM ] && [ ! -s MODELING.PRM ] || fail "MODELING.PRM not created empty"
    ;;
long_run_name)
    printf 'HEADER\n.\n.INT\n' >ABCDEFGH.INT
    run ABCDEFGHIJ
    expect_rc 0
    [ -f ABCDEFGH.OUT ] || fail "no listing ABCDEFGH.OUT"
    [ ! -e ABCDEFGHIJ.OUT ] || fail "listing under the full name"
    expect_calcs ABCDEFGH 1
    ;;
walk_through_blocks)
    # Two header sections, the first with two blocks; the lines are ended CR LF.
    printf 'FIRST HEADER\r\nEPS=1E-4\r\n.\r\n! block 1\r\n.INT\r\nC2 1.0\r\n.INT\r\n.END\r\nSECOND HEADER\r\n.\r\n.INT\r\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_calcs RUN 3
    expect_status "INT OK"
    expect_no_text "Calcs."
    expect_no_text "INPUT ERRORS"
    ;;
skip_and_end)
    printf 'HEADER\n.\n.INT\n@#SK\n.INT\n.INT\n@#END\n.INT\n@#END\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_calcs RUN 2
    expect_status "INT OK"
    ;;
echo_lines)
    printf 'HEADER\n.\n@#SH\n.INT\n@INC.INC\n@#NS\n.INT\n' >RUN.INT
    printf '! comment\n.INT\n' >INC.INC
    run RUN
    expect_rc 0
    expect_line "NEW RDCKC:  .INT"
    expect_line "NEW RDCKC:  @INC.INC"
    expect_line "---------- INPUT FROM FILE = INC.INC,  UNIT =  2 ----------"
    expect_line "NEW RDCKC:  ! comment"
    expect_line "           UNIT = 2 CLOSED."
    expect_line "NEW RDCKC:  @#NS"
    [ "$(grep -c 'INT$' out.txt)" -eq 2 ] || fail "lines after @#NS were echoed"
    expect_calcs RUN 3
    ;;
nesting_limit)
    # The run input is level 1, A.INC level 2, B.INC level 3: its "@" line is one too deep.
    printf 'HEADER\n.\n.INT\n@A.INC\n.INT\n' >RUN.INT
    printf '@B.INC\n.INT\n' >A.INC
    printf '@C.INC\n.INT\n' >B.INC
    printf '.INT\n' >C.INC
    run RUN
    expect_rc 0
    expect_line "INDIRECT NESTING OF MORE THAN 3 NOT ALLOWED"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_line "CALCULATION ABORTED"
    expect_calcs RUN 1
    expect_status "INT INPUT ERROR"
    ;;
include_open_failure)
    printf 'HEADER\n.\n.INT\n@LEVEL2.INC\n.INT\n' >RUN.INT
    printf '.INT\n@NOFILE.INC\n.INT\n' >LEVEL2.INC
    run RUN
    expect_rc 0
    expect_line "INBUF:  Error opening @file = NOFILE.INC"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_calcs RUN 2
    expect_status "INT INPUT ERROR"
    ;;
include_failure_with_errok)
    printf 'HEADER\nERROK\n.\n.INT\n@LEVEL2.INC\n' >RUN.INT
    printf '@NOFILE.INC\n.INT\n' >LEVEL2.INC
    run RUN
    expect_rc 0
    expect_line "INBUF:  Error opening @file = NOFILE.INC"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_status "INT INPUT ERROR"
    ;;
end_inside_header)
    printf 'HEADER\n.\n.INT\n.END\n' >RUN.INT
    printf 'INT OK\r\n' >STATUS.TMP
    run RUN
    expect_rc 2
    expect_status "INT OK"
    printf 'HEADER\nEPS=1\n' >RUN.INT
    rm -f STATUS.TMP
    run RUN
    expect_rc 2
    [ ! -e STATUS.TMP ] || fail "STATUS.TMP written after an end inside the header"
    ;;
summary_and_varyco)
    printf 'HEADER\nNOSHOWT\nWRITCO\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    grep -q '^INT RUN:   1 Calcs\.  T(int)= *[0-9.]*, T(tot)= *[0-9.]* min\.$' out.txt || fail "no run summary line"
    grep -q "$(printf '\r')INT RUN:" raw.txt || fail "the summary does not overprint the current line"
    expect_line "File = VARYCO.TMP written with v.coef values."
    [ -f VARYCO.TMP ] || fail "no VARYCO.TMP"
    ;;
optimisation_walk)
    # The fit's stand-ins end it after the first pass: ".END" hands over to INTOPT, which finishes.
    printf 'OPT TEST FIT\n.\n.INT\n.END\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_line "  0 ITERATIONS IN OPTIMIZATION."
    expect_calcs RUN 1
    expect_status "INT OK"
    ;;
*)
    fail "unknown case"
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "--- console:"
    cat out.txt
    echo "--- error output:"
    cat err.txt
    exit 1
fi
exit 0
