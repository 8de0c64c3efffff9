# Joins the player's parts into one script:
#   cmake -DOUTPUT=<file> -DPARTS=<a.js;b.js;...> -DDOMPURIFY=<purify.min.js> -P assemble.cmake
# DOMPurify takes the place of the line "/* DOMPurify goes here */" in its part, without its source
# map line (the map is not shipped).
file(READ ${DOMPURIFY} purify)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" purify "${purify}")
set(text "")
foreach(part IN LISTS PARTS)
  file(READ ${part} part_text)
  string(REPLACE "/* DOMPurify goes here */" "${purify}" part_text "${part_text}")
  string(APPEND text "${part_text}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
