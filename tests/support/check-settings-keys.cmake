# Fails when a source names a key of the settings group "General" in another spelling. Settings
# keys are case-sensitive: "general/lastpath" would be a second key beside "General/lastpath".
# Run as: cmake -DROOT=<source tree> -P check-settings-keys.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE sources ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h)
set(misspelt "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "\"general/|Group\\(QStringLiteral\\(\"general\"\\)")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND misspelt "${source}: ${line}")
  endforeach()
endforeach()
if(misspelt)
  list(JOIN misspelt "\n" report)
  message(FATAL_ERROR "Settings keys of the group \"General\" spelt in lower case:\n${report}")
endif()
