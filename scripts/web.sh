#!/usr/bin/env bash
# Grimhold in the browser: builds build/web/ (the game compiled to WebAssembly with Debian's Emscripten,
# its data, the page, the web app manifest and the service worker).
#
#   ./scripts/web.sh            build build/web/
#   ./scripts/web.sh --serve    build, then serve it on http://127.0.0.1:8080/ (--port N)
#   ./scripts/web.sh --test     build, then play it in headless Chromium (tests/web)
#   ./scripts/web.sh --bench    build (and the native game), then compare frame times, first frame and size
#
# The libraries the engine links are built once with emcc from Debian's source packages (fetched with
# apt-get source through a source list of the build's own, under build/web-deps) and kept there; nothing
# is fetched from anywhere but Debian's archive. Emscripten's own ports download at build time: never used.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

mode=build
port=8080
while [ $# -gt 0 ]; do
    case "$1" in
    --serve) mode=serve ;;
    --test) mode=test ;;
    --bench) mode=bench ;;
    --port) port=$2; shift ;;
    *) echo "web.sh: unknown option $1 (--serve, --test, --bench, --port N)" >&2; exit 2 ;;
    esac
    shift
done

./scripts/deps.sh --web
jobs=${GRIMHOLD_JOBS:-$(nproc)}
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
SRC=$DEPS/src
OUT=$ROOT/build/web
mkdir -p "$DEPS" "$SRC" "$PREFIX/include" "$PREFIX/lib"
# Debian's emcc runs with the system's node and python; a node from elsewhere needs Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The prebuilt, frozen cache under /usr/share/emscripten/cache is the one to use.
unset EM_CACHE

log() { echo "web: $*"; }

# ---- Debian's source packages -------------------------------------------------------------------
SOURCES=(libsdl2 bullet recastnavigation libogg libvorbis imgui pugixml tinygltf)
fetch_sources() {
    local s=$DEPS/apt have=1
    for p in "${SOURCES[@]}"; do ls "$SRC"/${p}_*.dsc >/dev/null 2>&1 || have=0; done
    if [ $have -eq 0 ]; then
        log "fetching the source packages from Debian's archive: ${SOURCES[*]}"
        mkdir -p "$s/lists/partial"
        # The system's own archive entries, as source entries, in a list of our own: the
        # system's apt set-up is left as it is.
        local system=/etc/apt/sources.list.d/debian.sources
        if [ -f "$system" ]; then
            sed 's/^Types: deb$/Types: deb-src/' "$system" > "$s/src.sources"
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$s/src.list"
        fi
        local o=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$s" -o "Dir::State::Lists=$s/lists"
                 -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
        apt-get "${o[@]}" update -qq
        (cd "$SRC" && apt-get "${o[@]}" source --download-only -qq "${SOURCES[@]}")
    fi
    for dsc in "$SRC"/*.dsc; do
        local dir
        dir=$(basename "$dsc" .dsc)
        dir=${dir%-*}               # package_version without the Debian revision
        dir=${dir/_/-}
        [ -d "$SRC/$dir" ] || (cd "$SRC" && dpkg-source -q -x "$(basename "$dsc")" >/dev/null)
    done
}

srcdir() { ls -d "$SRC/$1"-*/ | head -1; }

EC=(emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$PREFIX" -DBUILD_SHARED_LIBS=OFF
    "-DCMAKE_PREFIX_PATH=$PREFIX" "-DCMAKE_FIND_ROOT_PATH=$PREFIX")

# Each library once: its stamp says it is in the prefix.
built() { [ -f "$DEPS/stamps/$1" ]; }
stamp() { mkdir -p "$DEPS/stamps" && touch "$DEPS/stamps/$1"; }

build_libs() {
    local b=$DEPS/build
    mkdir -p "$b"
    if ! built headers; then
        # Header-only libraries, as Debian installs them for the native build.
        rm -rf "$PREFIX/include/nlohmann" "$PREFIX/include/stb"
        cp -r /usr/include/nlohmann "$PREFIX/include/nlohmann"
        cp -r /usr/include/stb "$PREFIX/include/stb"
        stamp headers
    fi
    if ! built stb; then
        log "stb (the implementations Debian's libstb carries)"
        mkdir -p "$b/stb"
        printf '%s\n' '#define STB_IMAGE_IMPLEMENTATION' '#define STB_IMAGE_WRITE_IMPLEMENTATION' \
            '#define STB_IMAGE_RESIZE_IMPLEMENTATION' '#define STB_TRUETYPE_IMPLEMENTATION' \
            '#define STB_RECT_PACK_IMPLEMENTATION' '#include <stb_image.h>' '#include <stb_image_write.h>' \
            '#include <stb_image_resize.h>' '#include <stb_rect_pack.h>' '#include <stb_truetype.h>' > "$b/stb/stb.c"
        emcc -O2 -I"$PREFIX/include/stb" -c "$b/stb/stb.c" -o "$b/stb/stb.o"
        emar rcs "$PREFIX/lib/libstb.a" "$b/stb/stb.o"
        stamp stb
    fi
    if ! built sdl2; then
        log "SDL2"
        "${EC[@]}" -S "$(srcdir libsdl2)" -B "$b/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF >/dev/null
        cmake --build "$b/sdl2" -j "$jobs" >/dev/null && cmake --install "$b/sdl2" >/dev/null
        stamp sdl2
    fi
    if ! built bullet; then
        log "Bullet"
        "${EC[@]}" -S "$(srcdir bullet)" -B "$b/bullet" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
            -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
            -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_EGL=OFF -DUSE_GLUT=OFF \
            -DUSE_GRAPHICAL_BENCHMARK=OFF -DENABLE_VHACD=OFF -DINSTALL_LIBS=ON >/dev/null
        cmake --build "$b/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >/dev/null
        for l in LinearMath BulletCollision BulletDynamics; do
            cmake -DCMAKE_INSTALL_PREFIX="$PREFIX" -P "$b/bullet/src/$l/cmake_install.cmake" >/dev/null
        done
        cp "$(srcdir bullet)"/src/btBulletCollisionCommon.h "$(srcdir bullet)"/src/btBulletDynamicsCommon.h "$PREFIX/include/bullet/"
        stamp bullet
    fi
    if ! built recast; then
        log "Recast/Detour"
        "${EC[@]}" -S "$(srcdir recastnavigation)" -B "$b/recast" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
            -DRECASTNAVIGATION_EXAMPLES=OFF >/dev/null
        cmake --build "$b/recast" -j "$jobs" >/dev/null && cmake --install "$b/recast" >/dev/null
        stamp recast
    fi
    if ! built ogg; then
        log "Ogg, Vorbis"
        # CMake's type-size checks look for their marker in the .js; emcc leaves it in the .wasm.
        "${EC[@]}" -S "$(srcdir libogg)" -B "$b/ogg" -DINT16_SIZE=2 -DUINT16_SIZE=2 -DU_INT16_SIZE=2 -DINT32_SIZE=4 \
            -DUINT32_SIZE=4 -DU_INT32_SIZE=4 -DINT64_SIZE=8 -DSHORT_SIZE=2 -DINT_SIZE=4 -DLONG_SIZE=4 \
            -DLONG_LONG_SIZE=8 -DINSTALL_DOCS=OFF >/dev/null
        cmake --build "$b/ogg" -j "$jobs" >/dev/null && cmake --install "$b/ogg" >/dev/null
        "${EC[@]}" -S "$(srcdir libvorbis)" -B "$b/vorbis" >/dev/null
        cmake --build "$b/vorbis" -j "$jobs" >/dev/null && cmake --install "$b/vorbis" >/dev/null
        stamp ogg
    fi
    if ! built pugixml; then
        log "pugixml"
        "${EC[@]}" -S "$(srcdir pugixml)" -B "$b/pugixml" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
        cmake --build "$b/pugixml" -j "$jobs" >/dev/null && cmake --install "$b/pugixml" >/dev/null
        stamp pugixml
    fi
    if ! built imgui; then
        log "Dear ImGui (with Debian's build settings: stb's rect packer and font rasteriser)"
        local s
        s=$(srcdir imgui)
        mkdir -p "$b/imgui" "$PREFIX/include/imgui/backends"
        local objs=()
        for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_sdl.cpp \
                 backends/imgui_impl_opengl3.cpp; do
            local o=$b/imgui/$(basename "$f" .cpp).o
            em++ -O2 -I"$s" -I"$PREFIX/include/SDL2" -I"$PREFIX/include/stb" -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION \
                '-DIMGUI_STB_RECT_PACK_FILENAME=<stb_rect_pack.h>' -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION \
                '-DIMGUI_STB_TRUETYPE_FILENAME=<stb_truetype.h>' -c "$s/$f" -o "$o" &
            objs+=("$o")
        done
        wait
        emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
        cp "$s"/*.h "$PREFIX/include/imgui/"
        cp "$s"/backends/imgui_impl_sdl.h "$s"/backends/imgui_impl_opengl3.h "$s"/backends/imgui_impl_opengl3_loader.h \
            "$PREFIX/include/imgui/backends/"
        stamp imgui
    fi
    if ! built tinygltf; then
        log "tinygltf"
        local s
        s=$(srcdir tinygltf)
        mkdir -p "$b/tinygltf"
        em++ -O2 -std=c++17 -fexceptions -I"$s" -I"$PREFIX/include" -I"$PREFIX/include/stb" -c "$s/tiny_gltf.cpp" \
            -o "$b/tinygltf/tiny_gltf.o"
        emar rcs "$PREFIX/lib/libtinygltf.a" "$b/tinygltf/tiny_gltf.o"
        cp "$s/tiny_gltf.h" "$PREFIX/include/"
        stamp tinygltf
    fi
}

# ---- the generators, natively: the sounds, textures and icons the data package carries -----------
HOST=$ROOT/build/web-host
build_host() {
    local targets=(grimhold_assets grimhold_icons)
    [ "$mode" = bench ] && targets+=(grimhold)
    if [ ! -f "$HOST/build.ninja" ]; then
        cmake -S . -B "$HOST" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIMHOLD_TESTS=OFF -DGRIMHOLD_BENCH=OFF >/dev/null
    fi
    cmake --build "$HOST" -j "$jobs" --target "${targets[@]}" | grep -v '^\[' || true
}

# ---- the game ---------------------------------------------------------------------------------
GAME=$ROOT/build/web-game
build_game() {
    if [ ! -f "$GAME/build.ninja" ]; then
        emcmake cmake -S . -B "$GAME" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DGRIMHOLD_WEB_PREFIX=$PREFIX" \
            "-DGRIMHOLD_WEB_HOST_BUILD=$HOST" "-DGRIMHOLD_WEB_OUT=$OUT" "-DCMAKE_PREFIX_PATH=$PREFIX" \
            "-DCMAKE_FIND_ROOT_PATH=$PREFIX" >/dev/null
    fi
    cmake --build "$GAME" -j "$jobs" --target grimhold
}

# ---- the page's tests and benchmark: a browser driven by puppeteer-core from npm ------------------
node_deps() {
    # The versions the lock file gives; it points at the system's Chromium (no browser download).
    if [ ! -d tests/web/node_modules/puppeteer-core ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
        (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    fi
}

fetch_sources
build_libs
log "libraries ready in $PREFIX (${SECONDS} s)"
build_host
build_game
log "built $OUT (${SECONDS} s)"

case $mode in
serve) exec python3 tools/webserver/serve.py --root "$OUT" --port "$port" ;;
test) node_deps && node tests/web/web.test.mjs --root "$OUT" ${GRIMHOLD_WEB_SHOTS:+--shots "$GRIMHOLD_WEB_SHOTS"} ;;
bench) node_deps && node bench/web/bench_web.mjs --root "$OUT" --native "$HOST/app/grimhold" ;;
esac
