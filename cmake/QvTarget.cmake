# qv_unity_build(TARGET SOURCE...): compiles the sources a few at a time as one file (QV_UNITY_BATCH
# per file), so that the headers they share (the standard library's, GoogleTest's) are read and their
# templates instantiated once per group instead of once per source. qv_unity_groups.py keeps sources that declare a name of the
# same spelling at file scope apart. Off with -DQV_UNITY_BUILD=OFF.
option(QV_UNITY_BUILD "Compile the sources of each library and test program in groups (unity build)" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per unity group")
find_program(QV_UNITY_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
function(qv_unity_build target)
  if(NOT QV_UNITY_BUILD OR NOT QV_UNITY_PYTHON)
    return()
  endif()
  execute_process(COMMAND ${QV_UNITY_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/qv_unity_groups.py ${QV_UNITY_BATCH} ${ARGN}
                  OUTPUT_VARIABLE assignments COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" assignments "${assignments}")
  foreach(assignment IN LISTS assignments)
    if(assignment MATCHES "^([0-9]+)\\|(.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP
                                  ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# qv_lto_objects(TARGET): the target's objects carry the intermediate code for link-time optimisation
# besides their machine code (see QV_LTO).
function(qv_lto_objects target)
  if(QV_LTO_ACTIVE)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
endfunction()

# qv_lto_link(TARGET): the program or module is optimised across files when it is linked.
function(qv_lto_link target)
  if(QV_LTO_ACTIVE)
    target_compile_options(${target} PRIVATE -flto=auto)
    target_link_options(${target} PRIVATE -flto=auto -fuse-ld=bfd)
  endif()
endfunction()

# qv_library(NAME DEPS ...): one static library per source folder, made of every .cpp below it.
# Sources are globbed so that a unit can be added without touching its siblings' build files.
function(qv_library name)
  cmake_parse_arguments(QV "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    qv_unity_build(${name} ${srcs})
    qv_lto_objects(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${QV_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${QV_DEPS})
  endif()
endfunction()
