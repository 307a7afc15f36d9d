# Fails when a source of one layer includes what lies above it. The model
# (exercise/) and the picture (picture/) are standard C++: no Qt header, and
# of the project's own headers only those of the layers named in ALLOWED.
# Run as: cmake -DDIR=<folder> -DALLOWED=exercise,picture -P CheckLayer.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB sources "${DIR}/*.h" "${DIR}/*.cpp")
foreach(f IN LISTS sources)
  file(STRINGS "${f}" qt REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
  if(qt)
    message(FATAL_ERROR "${f} includes Qt: ${qt}")
  endif()
  file(STRINGS "${f}" own REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<(exercise|picture|window|web)/)")
  foreach(line IN LISTS own)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\"/>]*)/?.*" "\\1" layer "${line}")
    if(NOT layer IN_LIST ALLOWED)
      message(FATAL_ERROR "${f} includes a header of ${layer}/, above its layer: ${line}")
    endif()
  endforeach()
endforeach()
