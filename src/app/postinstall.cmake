# Run at the end of "cmake --install": refreshes the desktop's databases of file types and
# applications under the prefix, so that projects, skins and packages open with the program and
# its menu entry shows. A staged installation (DESTDIR, for a package) leaves that to the
# package's triggers, as the databases belong to the system it is installed on.
if(IS_ABSOLUTE "${RTV_INSTALLED_DATADIR}")
  set(data "${RTV_INSTALLED_DATADIR}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${RTV_INSTALLED_DATADIR}")
endif()
set(steps "update-mime-database|${data}/mime|file types" "update-desktop-database|${data}/applications|applications")
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged into DESTDIR: where it is installed, run update-mime-database ${data}/mime and "
                 "update-desktop-database ${data}/applications")
  return()
endif()
foreach(step IN LISTS steps)
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 tool)
  list(GET step 1 folder)
  list(GET step 2 what)
  # Searched anew for each tool: a variable already set is not searched again.
  unset(program)
  find_program(program ${tool} NO_CACHE)
  if(NOT program)
    message(STATUS "${tool} is not installed: run \"${tool} ${folder}\" once it is, for the desktop to know "
                   "the program's ${what}")
    continue()
  endif()
  execute_process(COMMAND ${program} ${folder} RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  # Both also say that a prefix outside the desktop's search path is not searched: not a failure.
  string(REGEX MATCHALL "[^\n]*(Error|error|Warning|warning)[^\n]*" problems "${said}")
  if(NOT result EQUAL 0 OR problems)
    message(WARNING "${tool} ${folder} failed (${result}): ${problems}")
  else()
    message(STATUS "Updated the desktop's ${what}: ${tool} ${folder}")
  endif()
endforeach()
