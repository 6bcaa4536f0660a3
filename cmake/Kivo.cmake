# Helpers shared by the project's CMake files.

# kivo_library(<name> <folder> [deps...]): a static library of every .cpp in the folder.
function(kivo_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# kivo_unit_tests(<name> <folder> [libs...]): one GoogleTest program of every .cpp in the folder.
function(kivo_unit_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KIVO_TEST_DATA="${PROJECT_SOURCE_DIR}/${dir}/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# kivo_mechanism_program(<target> DESCRIPTION <file> MODEL <name> [TEST]): a KIVO77-style program for
# one mechanism description (a path relative to the source tree, or an absolute one). At build time the
# generator writes the mechanism routines and the main program into ${CMAKE_BINARY_DIR}/mechgen/<target>/
# and the model file into ${CMAKE_BINARY_DIR}/models/<name>.MOD. The routines form the object library
# <target>_mechanism (for tests of the routines); the program <target> links them with the project's
# libraries once the driver exists. A missing description or a target name in use stops the
# configuration. A TEST program fixes its clock and date from the environment variable
# KIVO_TEST_CLOCK ("MM/DD/YYYY HH:MM:SS").
function(kivo_mechanism_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "TEST" "DESCRIPTION;MODEL" "")
  if(NOT ARG_DESCRIPTION OR NOT ARG_MODEL)
    message(FATAL_ERROR "kivo_mechanism_program(${target}): DESCRIPTION and MODEL are required")
  endif()
  if(IS_ABSOLUTE "${ARG_DESCRIPTION}")
    set(desc ${ARG_DESCRIPTION})
  else()
    set(desc ${PROJECT_SOURCE_DIR}/${ARG_DESCRIPTION})
  endif()
  if(NOT EXISTS "${desc}")
    message(FATAL_ERROR "kivo_mechanism_program(${target}): there is no description ${desc}")
  endif()
  if(TARGET ${target})
    message(FATAL_ERROR "kivo_mechanism_program(${target}): a target named ${target} exists already; "
                        "give the program another name")
  endif()
  set(gen ${CMAKE_BINARY_DIR}/mechgen/${target})
  set(models ${CMAKE_BINARY_DIR}/models)
  set(modfile ${models}/${ARG_MODEL}.MOD)
  set(test_flag)
  if(ARG_TEST)
    set(test_flag --test)
  endif()
  file(MAKE_DIRECTORY ${gen} ${models})
  add_custom_command(
    OUTPUT ${gen}/mechanism.cpp ${gen}/main.cpp ${modfile}
    COMMAND mechgen ${desc} --model ${ARG_MODEL} --name ${ARG_DESCRIPTION} --source-dir ${gen}
            --model-dir ${models} --depfile ${gen}/mechanism.d ${test_flag}
    DEPENDS ${desc} mechgen
    DEPFILE ${gen}/mechanism.d
    COMMENT "Generating the routines and ${ARG_MODEL}.MOD from ${ARG_DESCRIPTION}"
    VERBATIM)
  add_library(${target}_mechanism OBJECT ${gen}/mechanism.cpp)
  target_include_directories(${target}_mechanism PUBLIC ${PROJECT_SOURCE_DIR}/src)
  add_custom_target(${target}_model ALL DEPENDS ${modfile})
  if(NOT TARGET kivo_driver)
    return()
  endif()
  add_executable(${target} ${gen}/main.cpp)
  target_link_libraries(${target} PRIVATE ${target}_mechanism kivo_driver)
  foreach(lib kivo_model kivo_solver kivo_input kivo_platform)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
  add_dependencies(${target} ${target}_model)
endfunction()
