# Script libraries that outputs carry in their "3rdparty" folder, from the npm registry
# through resources/package-lock.json (never committed): npm ci runs again whenever the
# lock file changes, and the files the outputs need are copied below the build tree.
#   RTV_THIRDPARTY_DIR/lottie/lottie.min.js    lottie-web's player
find_program(RTV_NPM npm)
set(RTV_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/3rdparty CACHE INTERNAL "Script libraries copied into outputs")
if(NOT RTV_NPM)
  message(WARNING "Output script libraries (lottie-web) need npm (scripts/install-deps.sh)")
else()
  set(libraries_src ${CMAKE_CURRENT_LIST_DIR})
  set(libraries_stamp ${libraries_src}/node_modules/.rtv-npm-ci)
  add_custom_command(OUTPUT ${libraries_stamp}
    COMMAND ${RTV_NPM} ci --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${libraries_stamp}
    WORKING_DIRECTORY ${libraries_src}
    DEPENDS ${libraries_src}/package.json ${libraries_src}/package-lock.json
    COMMENT "Installing the output script libraries (npm ci)"
    VERBATIM)
  add_custom_command(OUTPUT ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
    COMMAND ${CMAKE_COMMAND} -E copy ${libraries_src}/node_modules/lottie-web/build/player/lottie.min.js
            ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
    DEPENDS ${libraries_stamp}
    VERBATIM)
  add_custom_target(rtv_output_libraries ALL DEPENDS ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js)
endif()
