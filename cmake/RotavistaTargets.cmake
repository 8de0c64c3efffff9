# Helpers that keep each folder's CMakeLists.txt to a line or two.

function(rtv_enable_sanitizer kind)
  if(kind STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(kind STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT kind STREQUAL "")
    message(FATAL_ERROR "RTV_SANITIZE must be empty, 'address' or 'thread', not '${kind}'")
  endif()
endfunction()

# rtv_without_sanitizer(<target>)
# Builds a program of ours without the sanitizer of a sanitizer build: one that runs under a
# limit of address space could not even start, as a sanitizer's shadow memory alone lies beyond it.
function(rtv_without_sanitizer target)
  if(NOT RTV_SANITIZE STREQUAL "" OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# rtv_add_library(<target> [DEPS <libs>...] [PRIVATE_DEPS <libs>...] [SOURCES <extra files>...])
# Builds every .cpp and .h of the calling folder (not its sub-folders) into one library, static
# or, with RTV_SHARED_LIBS, shared. Headers are included from src/, as "config/wzconfignode.h".
# DEPS are what the library's headers expose to its users; PRIVATE_DEPS only its sources use.
function(rtv_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources AND NOT ARG_SOURCES)
    return()  # a folder whose first sources are still to come
  endif()
  add_library(${target} ${RTV_LIBRARY_TYPE} ${sources} ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  rtv_library_settings(${target})
endfunction()

# rtv_library_settings(<target>)
# What every library of the program shares: it takes part in the layer check, its users include
# its headers from src/, its sources compile in batches, and a shared library links only with
# every symbol it uses resolved, so that a missing link fails at the library that lacks it
# rather than at some program that happens to link the other library too. (A sanitizer's
# run-time library is resolved only in the program.)
function(rtv_library_settings target)
  set_property(GLOBAL APPEND PROPERTY RTV_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  rtv_compile_in_batches(${target})
  if(RTV_SHARED_LIBS AND RTV_SANITIZE STREQUAL "" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# rtv_carry_player_resources(<target>)
# Lets the library carry the web player script's resource into every program that links it: a
# shared library links the resource's objects; a static library passes them on to the program,
# which would otherwise drop objects that nothing calls (the program links them once however
# many of its libraries pass them on).
function(rtv_carry_player_resources target)
  add_dependencies(${target} rtv_player_resources)
  if(RTV_SHARED_LIBS)
    target_link_libraries(${target} PRIVATE rtv_player_resources)
  else()
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:rtv_player_resources>)
  endif()
endfunction()

# rtv_compile_in_batches(<target>)
# With RTV_UNITY_BUILD, compiles the library's sources in batches (one compiler run each), so
# the headers they share are read once per batch. Names at file scope (anonymous namespaces,
# statics) must then differ between the sources of one library. A batch includes its sources by
# their path from the batch's own folder (CMake's batches name them from the root), so a clone in
# another folder finds its compiler cache.
function(rtv_compile_in_batches target)
  if(NOT RTV_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batch "")
  set(batches 0)
  foreach(source IN LISTS sources)
    string(FIND "${source}" "${PROJECT_SOURCE_DIR}/src/" at)
    if(NOT source MATCHES "\\.cpp$" OR NOT at EQUAL 0)
      continue()  # a generated source is compiled on its own, once it is made
    endif()
    list(APPEND batch ${source})
    list(LENGTH batch size)
    if(size EQUAL RTV_UNITY_BATCH_SIZE)
      rtv_write_batch(${target} ${batches} "${batch}")
      math(EXPR batches "${batches} + 1")
      set(batch "")
    endif()
  endforeach()
  if(batch)
    rtv_write_batch(${target} ${batches} "${batch}")
  endif()
endfunction()

# rtv_write_batch(<target> <number> <sources>)
# One batch of rtv_compile_in_batches: its file includes the sources, which the target keeps
# only for their moc.
function(rtv_write_batch target number sources)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batch_${number}.cpp)
  set(content "// Made by rtv_compile_in_batches: sources of ${target} compiled in one run.\n")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_BINARY_DIR} ${source})
    string(APPEND content "#include \"${relative}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${file})
endfunction()

# rtv_add_test(<topic> LIBS <libs>... [LABELS <labels>...] [SOURCES <extra files>...] [TIMEOUT <s>]
#              [SHARDS <n>] [LONG])
# Compiles tst_<topic>.cpp of the calling folder as the target tst_<topic> (an object library, so
# that definitions and dependencies are still given per test) and links it into the folder's one
# test program (rtv_test_program), which runs it when named first on its command line. It is
# registered with CTest as tst_<topic>, offscreen and with its own home, so no test sees the user's
# real settings or folders. A LONG test starts before the others (rtv_long_test). SOURCES, shared by
# the tests of a folder (support headers with their moc, resources), are compiled once into the
# folder's program.
function(rtv_add_test topic)
  cmake_parse_arguments(ARG "LONG" "TIMEOUT;SHARDS" "LIBS;LABELS;SOURCES" ${ARGN})
  set(name tst_${topic})
  rtv_test_program(program ${ARG_SOURCES})
  # Each test keeps its own main(): its entry file includes the test with main renamed to a name of
  # its own, which it hands to the program, so tests written with QTEST_MAIN or a main of their own
  # join the program unchanged. The name is defined there, after the precompiled headers: one
  # defined on the command line would keep the compiler from using them.
  # The test is named from the entry's folder, so a clone in another folder finds its compiler
  # cache.
  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${name}_entry.cpp)
  file(RELATIVE_PATH test_source ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${entry} CONTENT
"// Made by rtv_add_test: ${name} as a test of its folder's program.
#define main rtvTestMain_${topic}
#include \"${test_source}\"
#undef main
#include \"support/testregistration.h\"
static const TestProgram::Registration rtvTestRegistration(\"${name}\", &rtvTestMain_${topic});
")
  add_library(${name} OBJECT ${entry} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  # The test is compiled through its entry; listed still for its moc.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp TARGET_DIRECTORY ${name}
                              PROPERTIES HEADER_FILE_ONLY ON)
  # The test's source is the unit's own, though the entry includes it: what it keeps in an anonymous
  # namespace is no header's.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE RTV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             RTV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${program} PRIVATE ${name})
  # The objects of an object library reach only a target that links it itself (the player's
  # resources): the program links those the test names.
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      get_target_property(lib_type ${lib} TYPE)
      if(lib_type STREQUAL "OBJECT_LIBRARY")
        target_link_libraries(${program} PRIVATE ${lib})
      endif()
    endif()
  endforeach()
  # A test of many slow functions runs as shards side by side, each well within the bound below.
  set(tests)
  if(ARG_SHARDS)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      add_test(NAME ${name}_${shard}of${ARG_SHARDS}
               COMMAND ${CMAKE_COMMAND} -DTEST=$<TARGET_FILE:${program}> -DNAME=${name} -DSHARD=${shard}
                       -DSHARDS=${ARG_SHARDS} -P ${PROJECT_SOURCE_DIR}/cmake/RunTestShard.cmake)
      list(APPEND tests ${name}_${shard}of${ARG_SHARDS})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${program} ${name})
    set(tests ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # One bound on a test that hangs: Qt Test's own watchdog (300 s, which Qt 6.4 does not always
  # start anew for each function) stops it with its stack trace shortly before CTest would.
  math(EXPR watchdog_ms "(${ARG_TIMEOUT} - 30) * 1000")
  foreach(test IN LISTS tests)
    rtv_test_environment(${test} environment)
    list(APPEND environment "QTEST_FUNCTION_TIMEOUT=${watchdog_ms}")
    set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
    if(ARG_LONG)
      rtv_long_test(${test})
    endif()
  endforeach()
endfunction()

# rtv_test_program(<out-var> [<shared sources>...])
# The one test program of the calling folder, tests_<folder> (made on first use): the tests of the
# folder compiled into one program link once, where a program per test linked the same libraries
# again for each. Its main runs the test named first on its command line; given nothing, it lists
# them. The shared sources are added once, whichever test names them first.
function(rtv_test_program out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  set(program tests_${folder})
  if(NOT TARGET ${program})
    add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/support/testprogram.cpp)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${program} PRIVATE Qt6::Test rtv_testenvironment)
    target_compile_definitions(${program} PRIVATE
        RTV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RTV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  endif()
  get_target_property(sources ${program} SOURCES)
  foreach(source IN LISTS ARGN)
    if(NOT source IN_LIST sources)
      target_sources(${program} PRIVATE ${source})
      list(APPEND sources ${source})
    endif()
  endforeach()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# rtv_test_command(<out-var> <topic> [<arguments>...])
# The command line that runs tst_<topic> of the calling folder's test program, for a test of CTest
# that runs it otherwise (a fixture's setup, say).
function(rtv_test_command out topic)
  rtv_test_program(program)
  set(${out} $<TARGET_FILE:${program}> tst_${topic} ${ARGN} PARENT_SCOPE)
endfunction()

# rtv_long_test(<test>)
# A run without the timings of an earlier one (a cold CI run) starts the tests in the order they are
# declared, and a long test declared late would run on alone at the end: the long ones start first.
function(rtv_long_test test)
  set_tests_properties(${test} PROPERTIES COST 1000)
endfunction()

# rtv_test_environment(<test> <out-var>)
# The environment of a test: offscreen, with a home of its own under the build directory.
function(rtv_test_environment test out)
  set(home ${CMAKE_BINARY_DIR}/testhome/${test})
  file(MAKE_DIRECTORY ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_STATE_HOME=${home}/state;XDG_RUNTIME_DIR=${home}/runtime" PARENT_SCOPE)
endfunction()

# rtv_add_skin_browser_test(<topic> [REQUIRES <conditions>...] [ENVIRONMENT <var=value>...])
# A generated skin in headless Chromium with the project's player: builds <topic>demo.cpp of the
# calling folder into <topic>_demo, which writes a skin's output folder, and registers
# <topic>_browser, which runs <topic>.test.js with node (tests/player's harness) and finds the
# demo program in RTV_<TOPIC>_DEMO. The test is left out without node, Chromium or the player
# tests' packages, or when one of the extra conditions is false.
function(rtv_add_skin_browser_test topic)
  cmake_parse_arguments(ARG "" "" "REQUIRES;ENVIRONMENT" ${ARGN})
  set(demo ${topic}_demo)
  add_executable(${demo} ${CMAKE_CURRENT_SOURCE_DIR}/${topic}demo.cpp)
  target_include_directories(${demo} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${demo} PRIVATE rtv_skinscript Qt6::Gui)
  if(NOT (RTV_NODE AND RTV_CHROMIUM AND TARGET player_test_packages))
    return()
  endif()
  foreach(condition IN LISTS ARG_REQUIRES)
    if(NOT ${condition})
      return()
    endif()
  endforeach()
  string(TOUPPER ${topic} upper)
  set(name ${topic}_browser)
  add_test(NAME ${name} COMMAND ${RTV_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/${topic}.test.js
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home})
  set(environment "RTV_${upper}_DEMO=$<TARGET_FILE:${demo}>;RTV_CHROMIUM=${RTV_CHROMIUM};RTV_PLAYER_SCRIPT=${RTV_PLAYER_SCRIPT};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;QT_QPA_PLATFORM=offscreen")
  if(ARG_ENVIRONMENT)
    string(APPEND environment ";${ARG_ENVIRONMENT}")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS skinscript TIMEOUT 300 ENVIRONMENT "${environment}")
endfunction()

# rtv_target_closure(<target> <out-var> [LINKED])
# The targets <target> uses: its own link libraries and what each of them passes on to its users,
# which is what its sources see; with LINKED also what each of them links privately, which is
# what ends up in a program. Generator expressions (object files, build-time conditions) are
# left out.
function(rtv_target_closure target out)
  cmake_parse_arguments(ARG "LINKED" "" "" ${ARGN})
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending "")
  endif()
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current MATCHES "\\$<" OR current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND seen ${aliased})
      set(current ${aliased})
    endif()
    get_target_property(passed ${current} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND pending ${passed})
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    if(ARG_LINKED AND NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND pending ${own})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# rtv_check_headless(<targets>...)
# Stops the configuration when one of the targets reaches Qt Widgets through its link libraries,
# so that batch export and the headless libraries keep running without widget code.
function(rtv_check_headless)
  foreach(target IN LISTS ARGN)
    rtv_target_closure(${target} closure LINKED)
    if("Qt6::Widgets" IN_LIST closure)
      message(FATAL_ERROR "${target} must stay headless but reaches Qt Widgets (among ${closure})")
    endif()
  endforeach()
endfunction()

# rtv_compiled_targets(<out-var> <folders>...)
# The libraries and programs defined in the folders and their sub-folders, without the targets
# Qt makes for resources and the precompiled headers' hosts.
function(rtv_compiled_targets out)
  set(found "")
  set(folders ${ARGN})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
         AND NOT target MATCHES "_resources(_[0-9]+)?$|^rtv_pch_")
        list(APPEND found ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# rtv_moc_with_project_includes(<folders>...)
# Lets AUTOMOC run moc for every target of the folders through cmake/moc-project-includes.sh,
# which leaves the system's C and C++ include paths out: moc would otherwise read the standard
# library's headers again for every file it works on.
function(rtv_moc_with_project_includes)
  get_target_property(qt_moc Qt6::moc IMPORTED_LOCATION)
  set(RTV_QT_MOC ${qt_moc})
  set(wrapper ${CMAKE_BINARY_DIR}/moc-project-includes.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-project-includes.sh.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  rtv_compiled_targets(targets ${ARGN})
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()

# rtv_precompile_qt_headers(<folders>...)
# Compiles the Qt headers that most sources include once for each kind of target (Qt Core only,
# with Qt Gui, with Qt Widgets) and lets every library and program in the folders reuse the
# kind its link libraries reach. A precompiled header only serves sources compiled with the
# same Qt module macros, so each kind has a host target of its own.
function(rtv_precompile_qt_headers)
  set(core_headers <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QDir> <QtCore/QFile>
      <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer>
      <QtCore/QSet> <QtCore/QSharedPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
      <algorithm> <functional> <memory>)
  set(gui_headers ${core_headers} <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
      <QtGui/QPolygon> <QtGui/QTransform>)
  set(widgets_headers ${gui_headers} <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDialog>
      <QtWidgets/QGridLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
      <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QSpinBox> <QtWidgets/QToolButton>
      <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
  set(host_source ${CMAKE_BINARY_DIR}/rtv_pch_host.cpp)
  file(CONFIGURE OUTPUT ${host_source} CONTENT "// The sources of the precompiled Qt headers' hosts.\n")
  # The program's sources and the tests compile with the string checks, so the hosts do too. Tests
  # have hosts of their own, with Qt Test (which reads the Qt module macros too).
  set(kinds core gui widgets)
  if(TARGET Qt6::Test)
    list(APPEND kinds test_core test_gui test_widgets)
    foreach(kind core gui widgets)
      set(test_${kind}_headers ${${kind}_headers} <QtTest/QtTest>)
    endforeach()
  endif()
  foreach(kind IN LISTS kinds)
    add_library(rtv_pch_${kind} OBJECT ${host_source})
    set_target_properties(rtv_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(rtv_pch_${kind} PRIVATE ${${kind}_headers})
    target_compile_definitions(rtv_pch_${kind} PRIVATE ${RTV_STRING_CHECKS})
  endforeach()
  target_link_libraries(rtv_pch_core PRIVATE Qt6::Core)
  target_link_libraries(rtv_pch_gui PRIVATE Qt6::Gui)
  target_link_libraries(rtv_pch_widgets PRIVATE Qt6::Widgets)
  if(TARGET Qt6::Test)
    target_link_libraries(rtv_pch_test_core PRIVATE Qt6::Core Qt6::Test)
    target_link_libraries(rtv_pch_test_gui PRIVATE Qt6::Gui Qt6::Test)
    target_link_libraries(rtv_pch_test_widgets PRIVATE Qt6::Widgets Qt6::Test)
  endif()

  rtv_compiled_targets(targets ${ARGN})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    rtv_target_closure(${target} closure)
    set(prefix "")
    if("Qt6::Test" IN_LIST closure)
      set(prefix test_)
    endif()
    if("Qt6::Widgets" IN_LIST closure)
      target_precompile_headers(${target} REUSE_FROM rtv_pch_${prefix}widgets)
    elseif("Qt6::Gui" IN_LIST closure)
      target_precompile_headers(${target} REUSE_FROM rtv_pch_${prefix}gui)
    elseif("Qt6::Core" IN_LIST closure)
      target_precompile_headers(${target} REUSE_FROM rtv_pch_${prefix}core)
    endif()
    # A program's sources include their own moc output, so its moc collection is empty or
    # small: loading the precompiled header would cost it more than the compile itself.
    get_target_property(automoc ${target} AUTOMOC)
    if(type STREQUAL "EXECUTABLE" AND automoc)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
