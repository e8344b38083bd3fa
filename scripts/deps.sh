#!/usr/bin/env bash
# Installs the Debian packages Grimhold builds and tests with, only those missing.
# With --web also those of the browser build (scripts/web.sh): Emscripten, Chromium, Node.js and npm.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libstb-dev libimgui-dev libfreetype-dev fonts-dejavu-core
  libbullet-dev librecast-dev libopenal-dev libvorbis-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth
  python3
  glslang-tools
  dpkg-dev
  lintian appstream desktop-file-utils
)
if [ "${1:-}" = "--web" ]; then
  PACKAGES+=(emscripten chromium)
  # A Node.js from elsewhere brings its own npm; Debian's npm would not install beside it.
  command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
