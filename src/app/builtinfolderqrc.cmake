# Writes a Qt resource file that lists every file under ROOT (a folder of built-in content that
# the build assembled) as "FOLDER/<path>" below the prefix "/resources", the built-in content root.
# Run at build time, when the files exist: they are not known when CMake configures.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)
set(text "<RCC>\n  <qresource prefix=\"/resources\">\n")
foreach(file ${files})
  set(escaped ${file})
  string(REPLACE "&" "&amp;" escaped "${escaped}")
  string(REPLACE "<" "&lt;" escaped "${escaped}")
  string(APPEND text "    <file alias=\"${FOLDER}/${escaped}\">${ROOT}/${escaped}</file>\n")
endforeach()
string(APPEND text "  </qresource>\n</RCC>\n")
# Rewritten only when the list changes, so rcc reruns only then or when a library changes.
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
