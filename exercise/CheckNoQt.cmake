# Fails when any source of the exercise model includes a Qt header.
file(GLOB sources "${DIR}/*.h" "${DIR}/*.cpp")
foreach(f IN LISTS sources)
  file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
  if(hits)
    message(FATAL_ERROR "${f} includes Qt: ${hits}")
  endif()
endforeach()
