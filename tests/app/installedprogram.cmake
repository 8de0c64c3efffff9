# Installs the build into a folder of its own (cmake -P, with BUILD, PREFIX, BINDIR, HELPERDIR,
# DATADIR, MANDIR and ANIMATION set) and checks what lands where: the programs in BINDIR, which
# run from there; rotavista-lottie-frame in the helpers' folder, where the program looks for it,
# drawing the animation's first frame; the desktop entry, the file types (taken in by the desktop's
# database without a word against them), the metadata, the manual pages and the documentation.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE installed
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}\n${said}")
endif()
# Apart from the files it names, nothing is said against what was installed.
string(REGEX REPLACE "-- (Installing|Up-to-date|Set runtime path of)[^\n]*\n" "" remarks "${said}")
if(remarks MATCHES "Error|error|Warning|warning|Missing")
  message(FATAL_ERROR "cmake --install complained:\n${remarks}")
endif()

function(require_file file)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endfunction()
set(helper ${HELPERDIR}/rotavista-lottie-frame)
foreach(file IN ITEMS ${BINDIR}/rotavista ${BINDIR}/rotavista-serve ${helper}
                      ${DATADIR}/applications/rotavista.desktop ${DATADIR}/mime/packages/rotavista.xml
                      ${DATADIR}/metainfo/rotavista.metainfo.xml ${MANDIR}/man1/rotavista.1
                      ${MANDIR}/man1/rotavista-serve.1 ${DATADIR}/doc/rotavista/README.md
                      ${DATADIR}/doc/rotavista/docs/internals.md)
  require_file(${file})
endforeach()
if(EXISTS ${PREFIX}/${BINDIR}/rotavista-lottie-frame)
  message(FATAL_ERROR "the helper rotavista-lottie-frame is installed among the commands in ${BINDIR}")
endif()

# The programs run from the prefix, with the libraries the installation put beside them.
foreach(program IN ITEMS rotavista rotavista-serve)
  execute_process(COMMAND ${PREFIX}/${BINDIR}/${program} --help RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET
                  TIMEOUT 60)
  if(NOT ran EQUAL 0)
    message(FATAL_ERROR "the installed ${program} does not run: ${ran}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/${helper} 64 64 INPUT_FILE ${ANIMATION} OUTPUT_FILE ${PREFIX}/frame
                RESULT_VARIABLE drawn TIMEOUT 60)
file(SIZE ${PREFIX}/frame frame_bytes)
# Two 32-bit sides, then 64 × 64 pixels of four bytes.
if(NOT drawn EQUAL 0 OR NOT frame_bytes EQUAL 16392)
  message(FATAL_ERROR "the installed rotavista-lottie-frame drew no frame: exit ${drawn}, ${frame_bytes} bytes")
endif()

# The desktop opens the one file a launch gives, as the program opens only the first it is given,
# and starts the installed program by its full path: a session whose PATH does not hold the folder
# of the programs yet (~/.local/bin made after the login) starts it from the menu all the same.
file(STRINGS ${PREFIX}/${DATADIR}/applications/rotavista.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/${BINDIR}/rotavista %f")
  message(FATAL_ERROR "the desktop entry starts the program as '${exec}'")
endif()
string(REGEX REPLACE "^Exec=| %f$" "" entry_program "${exec}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin ${entry_program} --help RESULT_VARIABLE ran
                OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the program the desktop entry names does not start without the PATH: ${ran}")
endif()
find_program(validate desktop-file-validate NO_CACHE)
if(validate)
  execute_process(COMMAND ${validate} ${PREFIX}/${DATADIR}/applications/rotavista.desktop RESULT_VARIABLE valid
                  OUTPUT_VARIABLE why ERROR_VARIABLE why)
  if(NOT valid EQUAL 0 OR why MATCHES "error")
    message(FATAL_ERROR "the desktop entry is not valid: ${why}")
  endif()
endif()

# The database of file types, made by the installation, knows a project by its root element too.
find_program(update_mime update-mime-database NO_CACHE)
if(update_mime)
  set(namespaces ${PREFIX}/${DATADIR}/mime/XMLnamespaces)
  if(NOT EXISTS ${namespaces})
    message(FATAL_ERROR "the installation made no database of file types:\n${said}")
  endif()
  file(READ ${namespaces} rules)
  if(NOT rules MATCHES " rotavistaconfig application/x-rotavista-project")
    message(FATAL_ERROR "the database of file types has no rule for a project's root element: ${rules}")
  endif()
endif()
find_program(appstreamcli appstreamcli NO_CACHE)
if(appstreamcli)
  execute_process(COMMAND ${appstreamcli} validate --no-net ${PREFIX}/${DATADIR}/metainfo/rotavista.metainfo.xml
                  RESULT_VARIABLE valid OUTPUT_VARIABLE why ERROR_VARIABLE why)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "the metadata is not valid: ${why}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
