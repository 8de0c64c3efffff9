# Joins the player's parts into one script: cmake -DOUTPUT=<file> -DPARTS=<a.js;b.js;...> -P assemble.cmake
set(text "")
foreach(part IN LISTS PARTS)
  file(READ ${part} part_text)
  string(APPEND text "${part_text}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
