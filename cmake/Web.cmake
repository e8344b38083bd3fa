# The browser build (Emscripten; scripts/web.sh configures it). The libraries come from
# GRIMHOLD_WEB_PREFIX, built there with emcc from Debian's source packages; they are given
# the targets and variables the modules' own find calls give them in the native build, so
# the modules' CMakeLists stay as they are. The generated sounds, textures and icons come
# from a native build of the generators (GRIMHOLD_WEB_HOST_BUILD).
set(GRIMHOLD_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the libraries built with emcc")
set(GRIMHOLD_WEB_HOST_BUILD "" CACHE PATH "A native build tree holding the generated assets and icons")
if(NOT GRIMHOLD_WEB_PREFIX OR NOT GRIMHOLD_WEB_HOST_BUILD)
    message(FATAL_ERROR "The browser build is configured by scripts/web.sh (GRIMHOLD_WEB_PREFIX, GRIMHOLD_WEB_HOST_BUILD)")
endif()
set(P ${GRIMHOLD_WEB_PREFIX})
set(GRIMHOLD_GENERATED_ASSETS_DIR "${GRIMHOLD_WEB_HOST_BUILD}/assets/generated")
set(GRIMHOLD_ICONS_DIR "${GRIMHOLD_WEB_HOST_BUILD}/icons")

# C++ exceptions carry the parsers' errors (JSON, numbers) to the code that reports them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Coroutines hand over to each other by tail calls (WebAssembly's tail-call feature: Chromium 112
# and later, Firefox 121, Safari 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# libc++ 14 has <experimental/coroutine> only: the shim maps its names into std.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-include)
# Emscripten puts its SDL 1 headers under include/SDL: SDL2's own come first.
include_directories(BEFORE SYSTEM ${P}/include/SDL2)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# grimhold_web_library(NAME [INCLUDE dirs...] [LINK libraries or options...])
function(grimhold_web_library name)
    cmake_parse_arguments(PARSE_ARGV 1 L "" "" "INCLUDE;LINK")
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${L_INCLUDE})
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${L_LINK})
endfunction()
grimhold_web_library(nlohmann_json::nlohmann_json INCLUDE ${P}/include)
grimhold_web_library(pugixml::pugixml INCLUDE ${P}/include LINK ${P}/lib/libpugixml.a)
grimhold_web_library(PkgConfig::STB INCLUDE ${P}/include/stb LINK ${P}/lib/libstb.a)
grimhold_web_library(PkgConfig::IMGUI INCLUDE ${P}/include/imgui ${P}/include/stb
                     LINK ${P}/lib/libimgui.a ${P}/lib/libstb.a)
grimhold_web_library(TinyGLTF::TinyGLTF INCLUDE ${P}/include LINK ${P}/lib/libtinygltf.a)
grimhold_web_library(PkgConfig::VORBISFILE INCLUDE ${P}/include
                     LINK ${P}/lib/libvorbisfile.a ${P}/lib/libvorbis.a ${P}/lib/libogg.a)
# WebGL 2 through Emscripten's own GL library: nothing to load.
grimhold_web_library(PkgConfig::EPOXY)
# Emscripten's OpenAL, on Web Audio, from its prebuilt cache.
grimhold_web_library(OpenAL::OpenAL LINK -lopenal)
set(BULLET_INCLUDE_DIRS ${P}/include/bullet)
set(BULLET_LIBRARIES ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a)
# The browser's own HTTP stands in for libcurl (engine/net/HttpWeb.cpp).
set(CURL_INCLUDE_DIRS "")
set(GRIMHOLD_WEB_PROVIDED PkgConfig nlohmann_json pugixml TinyGLTF OpenAL Bullet CURL)

find_package(SDL2 CONFIG REQUIRED)
if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
    set_target_properties(SDL2::SDL2 PROPERTIES LINK SDL2::SDL2-static)
endif()

# What the prefix provides is found already; the rest is looked for as usual.
macro(find_package name)
    if(NOT "${name}" IN_LIST GRIMHOLD_WEB_PROVIDED)
        _find_package(${ARGV})
    endif()
endmacro()
macro(pkg_check_modules prefix)
    if(NOT TARGET PkgConfig::${prefix})
        message(FATAL_ERROR "The browser build has no ${prefix}: build it in scripts/web.sh and add it to cmake/Web.cmake")
    endif()
endmacro()
