# Run by "cmake --install" (with ENTRY, the desktop entry of the sources, BINDIR, DATADIR and
# WORKDIR, a folder of the build, set): installs the desktop entry with its Exec line naming the
# installed program by its full path, so that the menu starts it, and GLib launches it, even where
# the folder of the programs is not on the PATH of the session yet (~/.local/bin joins it only at
# a login after it was made).
if(IS_ABSOLUTE "${BINDIR}")
  set(program "${BINDIR}/rotavista")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${BINDIR}/rotavista")
endif()
# An argument of an Exec line: quoted where it holds a reserved character, with the characters
# that stay special inside quotes escaped; then every backslash doubled and every % doubled, as
# the value of a desktop entry's key is read.
if(program MATCHES "[^A-Za-z0-9/._+-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "%" "%%" program "${program}")
file(READ "${ENTRY}" text)
string(REPLACE "\nExec=rotavista " "\nExec=${program} " text "${text}")
get_filename_component(name "${ENTRY}" NAME)
set(made "${WORKDIR}/installed-${name}")
file(WRITE "${made}" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications" TYPE FILE FILES "${made}" RENAME "${name}")
