# The game as a page: grimhold.js and grimhold.wasm, its data package grimhold.data (the
# assets, the generated sounds and textures, the UI fonts), the page, its web app manifest,
# icons and service worker, all in GRIMHOLD_WEB_OUT. Included by app/CMakeLists.txt when
# building with Emscripten.
set(GRIMHOLD_WEB_OUT "${PROJECT_BINARY_DIR}/page" CACHE PATH "Where the page is put together")
set(_web ${PROJECT_SOURCE_DIR}/packaging/web)
set(_fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(grimhold PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GRIMHOLD_WEB_OUT})
target_link_options(grimhold PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sTOTAL_STACK=8388608
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']
    "SHELL:--pre-js ${_web}/pre.js"
    # The data the game reads as files: where the native game finds them.
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${GRIMHOLD_GENERATED_ASSETS_DIR}@/assets/generated"
    # The scripted escape the page's tests play (?scene=Game&seed=7&input=/runs/chain.input).
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/docs/runs/chain.input@/runs/chain.input"
    "SHELL:--preload-file ${_fonts}/DejaVuSans.ttf@${_fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${_fonts}/DejaVuSans-Bold.ttf@${_fonts}/DejaVuSans-Bold.ttf"
    "SHELL:--preload-file ${_fonts}/DejaVuSansMono.ttf@${_fonts}/DejaVuSansMono.ttf"
)
# A change to the page comes out with the next build (the files are copied after the link).
set_property(TARGET grimhold APPEND PROPERTY LINK_DEPENDS ${_web}/pre.js ${_web}/index.html ${_web}/sw.js
             ${_web}/manifest.webmanifest ${_web}/Fingerprint.cmake)
# The page's own files, and the icons drawn by the native build's icon generator.
add_custom_command(TARGET grimhold POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web}/index.html ${_web}/manifest.webmanifest ${GRIMHOLD_WEB_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GRIMHOLD_ICONS_DIR}/hicolor/128x128/apps/grimhold.png
            ${GRIMHOLD_WEB_OUT}/icon-128.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GRIMHOLD_ICONS_DIR}/hicolor/512x512/apps/grimhold.png
            ${GRIMHOLD_WEB_OUT}/icon-512.png
    COMMAND ${CMAKE_COMMAND} -DSRC=${_web}/sw.js -DOUT=${GRIMHOLD_WEB_OUT} -P ${_web}/Fingerprint.cmake
    VERBATIM)
