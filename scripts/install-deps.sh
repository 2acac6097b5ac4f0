#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the
# fuzz targets need.
# Only missing packages are installed, so a warm machine spends no time here.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-format
  # image codecs; zlib also inflates zip entries
  libpng-dev libjpeg-dev zlib1g-dev
  # sound: OpenAL (openal-soft), Ogg Vorbis through vorbisfile; libvorbisenc
  # (part of libvorbis-dev) makes the tests' Ogg fixtures
  libopenal-dev libogg-dev libvorbis-dev
  # OpenGL (Mesa, compatibility profile) for the video driver; SDL2 is the
  # device's window, context, input, cursor and clipboard, and makes the GL
  # contexts of the tests and benchmarks (its offscreen driver needs no X
  # server)
  libgl-dev libsdl2-dev
  # the cursor tests read the X server's cursor with XFixes
  libxfixes-dev
  # video: Theora clips through libtheora's theora_* decoder interface (in
  # libtheora, shipped by libtheora-dev); its encoder makes the tests' clips
  libtheora-dev
  # the data generator (tools/assetgen): FreeType renders the bitmap fonts
  # from the DejaVu faces; libvorbisenc and libtheoraenc come with the
  # packages above
  libfreetype-dev fonts-dejavu-core
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a virtual X display for the tests of cursor, clipboard and real input
  xvfb xauth
  # XML parsers the reader's benchmark compares against (benchmark only)
  libexpat1-dev libpugixml-dev
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes, which
  # the compiler only recommends
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
