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

# rtv_add_library(<target> [DEPS <libs>...] [SOURCES <extra files>...])
# Builds every .cpp and .h of the calling folder (not its sub-folders) into one static library.
# Headers are included from src/, as "config/wzconfignode.h".
function(rtv_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources AND NOT ARG_SOURCES)
    return()  # a folder whose first sources are still to come
  endif()
  add_library(${target} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# rtv_add_test(<topic> LIBS <libs>... [LABELS <labels>...] [SOURCES <extra files>...] [TIMEOUT <s>])
# Builds tst_<topic>.cpp of the calling folder into a Qt Test executable and registers it with CTest,
# offscreen and with its own home, so no test sees the user's real settings or folders.
function(rtv_add_test topic)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS;SOURCES" ${ARGN})
  set(exe tst_${topic})
  add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${topic}.cpp ${ARG_SOURCES})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${exe} PRIVATE Qt6::Test rtv_testenvironment ${ARG_LIBS})
  target_compile_definitions(${exe} PRIVATE
      RTV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RTV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${exe} COMMAND ${exe})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(home ${CMAKE_BINARY_DIR}/testhome/${exe})
  set_tests_properties(${exe} PROPERTIES
      LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime")
  file(MAKE_DIRECTORY ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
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

# rtv_check_headless(<targets>...)
# Stops the configuration when one of the targets reaches Qt Widgets through its link libraries,
# so that batch export and the headless libraries keep running without widget code.
function(rtv_check_headless)
  foreach(target IN LISTS ARGN)
    set(pending ${target})
    set(seen "")
    while(pending)
      list(POP_FRONT pending current)
      if(current IN_LIST seen OR NOT TARGET ${current})
        continue()
      endif()
      list(APPEND seen ${current})
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        set(current ${aliased})
      endif()
      if(current STREQUAL "Qt6::Widgets" OR current STREQUAL "Qt::Widgets")
        message(FATAL_ERROR "${target} must stay headless but reaches Qt Widgets (among ${seen})")
      endif()
      get_target_property(libraries ${current} INTERFACE_LINK_LIBRARIES)
      get_target_property(imported ${current} IMPORTED)
      get_target_property(type ${current} TYPE)
      if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${current} LINK_LIBRARIES)
        if(own)
          list(APPEND libraries ${own})
        endif()
      endif()
      foreach(library IN LISTS libraries)
        # Generator expressions name object files and build-time conditions, not targets to walk.
        if(library AND NOT library MATCHES "\\$<")
          list(APPEND pending ${library})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
