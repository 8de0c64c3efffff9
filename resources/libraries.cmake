# JavaScript libraries from the npm registry through resources/package-lock.json (never
# committed): npm ci runs again whenever the lock file changes or node_modules was removed.
# The 3D preview page compiles three.js into the program (src/viewer); the script libraries
# that outputs carry in their "3rdparty" folder are copied below the build tree:
#   RTV_THIRDPARTY_DIR/lottie/lottie.min.js    lottie-web's player
find_program(RTV_NPM npm REQUIRED)
set(RTV_RESOURCE_PACKAGES_DIR ${CMAKE_CURRENT_LIST_DIR}/node_modules)
set(RTV_RESOURCE_PACKAGES_STAMP ${RTV_RESOURCE_PACKAGES_DIR}/.rtv-npm-ci)
set(RTV_THREE_FILES
    ${RTV_RESOURCE_PACKAGES_DIR}/three/build/three.min.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/controls/OrbitControls.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/loaders/GLTFLoader.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/loaders/OBJLoader.js)
set(RTV_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/3rdparty CACHE INTERNAL "Script libraries copied into outputs")
add_custom_command(OUTPUT ${RTV_RESOURCE_PACKAGES_STAMP} ${RTV_THREE_FILES}
  COMMAND ${RTV_NPM} ci --no-audit --no-fund
  COMMAND ${CMAKE_COMMAND} -E touch ${RTV_RESOURCE_PACKAGES_STAMP}
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
  COMMENT "Installing the resource packages (npm ci)"
  VERBATIM)
add_custom_command(OUTPUT ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_RESOURCE_PACKAGES_DIR}/lottie-web/build/player/lottie.min.js
          ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
  DEPENDS ${RTV_RESOURCE_PACKAGES_STAMP}
  VERBATIM)
add_custom_target(rtv_resource_packages ALL
  DEPENDS ${RTV_RESOURCE_PACKAGES_STAMP} ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js)
