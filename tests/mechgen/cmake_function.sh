#!/bin/sh
# Configures small projects that call kivo_mechanism_program: a description given by an absolute or
# a relative path is found; a missing one, or a program name already taken, stops the configuration
# with a message that names it.
# cmake_function.sh SOURCE_DIR DESCRIPTION
set -u
src=$1
mech=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# configure NAME CALLS...: a project whose CMakeLists.txt makes the given calls; its output in NAME.log.
configure() {
  name=$1
  shift
  mkdir -p "$work/$name"
  cp "$mech" "$work/$name/T.mech"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(t LANGUAGES CXX)'
    echo "include($src/cmake/Kivo.cmake)"
    for call in "$@"; do echo "$call"; done
  } >"$work/$name/CMakeLists.txt"
  cmake -S "$work/$name" -B "$work/$name/build" >"$work/$name.log" 2>&1
}

expect_ok() {
  configure "$@" || { echo "$1: the configuration failed"; cat "$work/$1.log"; status=1; }
}

expect_stop() {
  text=$1
  shift
  if configure "$@"; then
    echo "$1: the configuration did not stop"
    status=1
  elif ! tr -s ' \n' '  ' <"$work/$1.log" | grep -qF "$text"; then  # CMake wraps its messages
    echo "$1: no \"$text\" in its output"
    cat "$work/$1.log"
    status=1
  fi
}

expect_ok absolute "kivo_mechanism_program(t DESCRIPTION $work/absolute/T.mech MODEL T)"
expect_ok relative "kivo_mechanism_program(t DESCRIPTION T.mech MODEL T)"
expect_stop "there is no description $work/missing/NONE.mech" missing \
  "kivo_mechanism_program(t DESCRIPTION NONE.mech MODEL T)"
expect_stop "a target named t exists already" taken "add_custom_target(t)" \
  "kivo_mechanism_program(t DESCRIPTION T.mech MODEL T)"
exit $status
