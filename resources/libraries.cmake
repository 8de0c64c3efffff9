# JavaScript libraries from the npm registry through resources/package-lock.json (never
# committed): npm ci runs again whenever the lock file changes or node_modules was removed.
# The 3D preview page compiles three.js into the program (src/viewer); the script libraries
# that outputs carry in their "3rdparty" folder are copied below the build tree:
#   RTV_THIRDPARTY_DIR/lottie/lottie.min.js    lottie-web's light player: SVG only, and no
#                                              expressions, the script an animation may carry
#   RTV_THIRDPARTY_DIR/pdfjs/web/viewer.html   our PDF viewer page (resources/pdfviewer) on
#                                              pdf.js's components, with the library beside it
# The web player carries DOMPurify inside its own script (resources/player), the one way a text
# enters a page as HTML.
find_program(RTV_NPM npm REQUIRED)
set(RTV_RESOURCE_PACKAGES_DIR ${CMAKE_CURRENT_LIST_DIR}/node_modules)
set(RTV_RESOURCE_PACKAGES_STAMP ${RTV_RESOURCE_PACKAGES_DIR}/.rtv-npm-ci)
set(RTV_THREE_FILES
    ${RTV_RESOURCE_PACKAGES_DIR}/three/build/three.min.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/controls/OrbitControls.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/loaders/GLTFLoader.js
    ${RTV_RESOURCE_PACKAGES_DIR}/three/examples/js/loaders/OBJLoader.js)
set(RTV_DOMPURIFY_SCRIPT ${RTV_RESOURCE_PACKAGES_DIR}/dompurify/dist/purify.min.js)
set(RTV_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/3rdparty CACHE INTERNAL "Script libraries copied into outputs")
add_custom_command(OUTPUT ${RTV_RESOURCE_PACKAGES_STAMP} ${RTV_THREE_FILES} ${RTV_DOMPURIFY_SCRIPT}
  COMMAND ${RTV_NPM} ci --no-audit --no-fund --omit=optional
  COMMAND ${CMAKE_COMMAND} -E touch ${RTV_RESOURCE_PACKAGES_STAMP}
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
  COMMENT "Installing the resource packages (npm ci)"
  VERBATIM)
# Animations come from strangers: the full player would evaluate their expressions as script in
# the published page. The light build has no expression engine; skins draw with SVG, its renderer.
add_custom_command(OUTPUT ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_RESOURCE_PACKAGES_DIR}/lottie-web/build/player/lottie_light.min.js
          ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js
  DEPENDS ${RTV_RESOURCE_PACKAGES_STAMP}
  VERBATIM)
# pdf.js: its legacy build (for the browsers of an output's visitors), the viewer components
# with their pictures, the font, character map and decoder data, and our page.
set(RTV_PDFJS_DIR ${RTV_RESOURCE_PACKAGES_DIR}/pdfjs-dist)
set(RTV_PDFVIEWER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdfviewer/viewer.html
    ${CMAKE_CURRENT_LIST_DIR}/pdfviewer/viewer.css ${CMAKE_CURRENT_LIST_DIR}/pdfviewer/viewer.mjs)
set(RTV_PDFVIEWER_PAGE ${RTV_THIRDPARTY_DIR}/pdfjs/web/viewer.html)
add_custom_command(OUTPUT ${RTV_PDFVIEWER_PAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${RTV_THIRDPARTY_DIR}/pdfjs
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RTV_THIRDPARTY_DIR}/pdfjs/build ${RTV_THIRDPARTY_DIR}/pdfjs/web
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_PDFJS_DIR}/legacy/build/pdf.min.mjs ${RTV_PDFJS_DIR}/legacy/build/pdf.worker.min.mjs
          ${RTV_THIRDPARTY_DIR}/pdfjs/build/
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_PDFJS_DIR}/legacy/web/pdf_viewer.mjs ${RTV_PDFJS_DIR}/legacy/web/pdf_viewer.css
          ${RTV_THIRDPARTY_DIR}/pdfjs/web/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${RTV_PDFJS_DIR}/legacy/web/images ${RTV_THIRDPARTY_DIR}/pdfjs/web/images
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${RTV_PDFJS_DIR}/cmaps ${RTV_THIRDPARTY_DIR}/pdfjs/cmaps
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${RTV_PDFJS_DIR}/standard_fonts ${RTV_THIRDPARTY_DIR}/pdfjs/standard_fonts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${RTV_PDFJS_DIR}/wasm ${RTV_THIRDPARTY_DIR}/pdfjs/wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_PDFJS_DIR}/LICENSE ${RTV_THIRDPARTY_DIR}/pdfjs/
  COMMAND ${CMAKE_COMMAND} -E copy ${RTV_PDFVIEWER_SOURCES} ${RTV_THIRDPARTY_DIR}/pdfjs/web/
  DEPENDS ${RTV_RESOURCE_PACKAGES_STAMP} ${RTV_PDFVIEWER_SOURCES}
  COMMENT "Assembling the PDF viewer"
  VERBATIM)
add_custom_target(rtv_resource_packages ALL
  DEPENDS ${RTV_RESOURCE_PACKAGES_STAMP} ${RTV_THIRDPARTY_DIR}/lottie/lottie.min.js ${RTV_PDFVIEWER_PAGE})
