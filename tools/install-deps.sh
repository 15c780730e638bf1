#!/usr/bin/env bash
# The one list of system packages the project needs (Debian 12). Installs only what is missing:
# as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # the format check; clang for the fuzz build (libFuzzer and the sanitizers) and the check that
  # clang reads every source with a compiler pragma (Fuzz.ClangReadsEverySourceWithACompilerPragma)
  clang-format clang-14 libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the whole-race benchmark's instruction count (Callgrind and its client requests' header)
  valgrind
  # the sanitizer soak writes a later level's campaign into a fresh store
  sqlite3
  # window, input, text, images, sound
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libpng-dev zlib1g-dev libjpeg-dev
  # rendering, physics, maths, data, glTF models
  libepoxy-dev libbullet-dev libglm-dev nlohmann-json3-dev libtinygltf-dev
  # network, storage, digests
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libssl-dev
  # the Android bridge's JNI headers, and the Java VM and compiler its tests run on
  openjdk-17-jdk-headless
  # right-to-left text (Farsi shaping and bidi)
  libicu-dev
  # the atlas packer and the art scripts; the sound script's Ogg Vorbis encoder; SVG sprites
  python3 vorbis-tools librsvg2-bin
  # the sound test decodes the packaged music
  libvorbis-dev
  # the cross-promotion videos: demuxing, decoding, scaling and resampling; the tool makes the test videos
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  # fonts with Latin, Chinese and Arabic glyphs
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  # a display for rendering tests and screenshots on machines without one, and the software
  # OpenGL (llvmpipe) they draw with, through X or SDL's offscreen driver (EGL)
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  # the window test plays the game with the X pointer and takes its screenshots of the X screen
  xdotool imagemagick
  # the content test checks the models with the glTF validator, an npm package
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The glTF validator the content test runs, at a fixed version, from the npm registry.
gltf_validator=gltf-validator@2.0.0-dev.3.10
# Some builds of nodejs bring npm with them, Debian's does not.
install_gltf_validator() {
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if ! command -v npm >/dev/null; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm || true
  fi
  if command -v npm >/dev/null && ! [ -d "$(npm root -g)/gltf-validator" ]; then
    echo "install-deps: installing ${gltf_validator}"
    "${sudo[@]}" npm install -g --no-audit --no-fund "${gltf_validator}" || true
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_gltf_validator
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(apt-get)
else
  apt_get=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq || true
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
install_gltf_validator
