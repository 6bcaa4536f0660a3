# Writes the double-precision copy of the generated mechanism routines that the comparison's reference
# integrates: cmake -DSOURCE=<mechanism.cpp> -DTARGET=<copy> -P reference_mechanism.cmake.
#
# The generated routines are straight-line single-precision arithmetic; the copy is the same
# statements with every float a double and every float literal a double literal, in the namespace
# kivo::reference so that it links beside the program's own routines.
file(READ ${SOURCE} text)
string(REPLACE "namespace kivo {" "namespace kivo::reference {" text "${text}")
string(REPLACE "float" "double" text "${text}")
string(REGEX REPLACE "([0-9])F([^A-Za-z0-9_])" "\\1\\2" text "${text}")
if(NOT text MATCHES "namespace kivo::reference {" OR NOT text MATCHES "void DIFUN\\(double\\* X_")
  message(FATAL_ERROR "reference_mechanism.cmake: ${SOURCE} is not in the form this copy expects")
endif()
file(WRITE ${TARGET} "// Double-precision copy of the routines below, written by bench/reference_mechanism.cmake.\n${text}")
