# Installs the build into a folder of its own (cmake -P, with BUILD, PREFIX, BINDIR and ANIMATION
# set) and checks that the program's helper programs lie beside it, where it looks for them, and
# run from there: rotavista-lottie-frame draws the animation's first frame.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
set(program ${PREFIX}/${BINDIR}/rotavista)
set(helper ${PREFIX}/${BINDIR}/rotavista-lottie-frame)
foreach(file IN ITEMS ${program} ${helper})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${helper} 64 64 INPUT_FILE ${ANIMATION} OUTPUT_FILE ${PREFIX}/frame RESULT_VARIABLE drawn
                TIMEOUT 60)
file(SIZE ${PREFIX}/frame frame_bytes)
# Two 32-bit sides, then 64 × 64 pixels of four bytes.
if(NOT drawn EQUAL 0 OR NOT frame_bytes EQUAL 16392)
  message(FATAL_ERROR "the installed rotavista-lottie-frame drew no frame: exit ${drawn}, ${frame_bytes} bytes")
endif()
file(REMOVE_RECURSE ${PREFIX})
