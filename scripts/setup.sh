#!/usr/bin/env bash
# Installs the Debian packages Castle Siege builds on. Safe to run again: it installs only what
# is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config librecast-dev libbullet-dev libpugixml-dev
  libcurl4-openssl-dev libsqlite3-dev libsdl2-dev libsdl2-mixer-dev libgl-dev libopengl-dev libgl1-mesa-dri
  libstb-dev nlohmann-json3-dev libfmt-dev libcli11-dev libgtest-dev
  libgmock-dev libbenchmark-dev libenet-dev xvfb xauth fonts-dejavu-core xdg-utils
  libcpp-httplib-dev clang-14 libfuzzer-14-dev
  # The browser build (scripts/web.sh) and its test: the compiler, the source packages' tools
  # (SQLite's one-file source is made with tclsh) and the browser.
  emscripten dpkg-dev tcl nodejs chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with some builds of nodejs; Debian's own nodejs has it as a package of its own.
if ! command -v npm >/dev/null; then missing+=(npm); fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
