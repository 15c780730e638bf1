#!/usr/bin/env bash
# The one list of system packages the project needs (Debian 12). Installs only what is missing:
# as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the whole-race benchmark's instruction count (Callgrind and its client requests' header)
  valgrind
  # window, input, text, images, sound
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libpng-dev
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
  # fonts with Latin, Chinese and Arabic glyphs
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  # a display for rendering tests and screenshots on machines without one, and the software
  # OpenGL (llvmpipe) they draw with, through X or SDL's offscreen driver (EGL)
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  # the window test plays the game with the X pointer and takes its screenshots of the X screen
  xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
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
