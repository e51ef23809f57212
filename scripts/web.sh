#!/usr/bin/env bash
# Builds the browser version of the game into build/web/site/ (index.html, the script, the
# WebAssembly module and the packed content) with Debian's emscripten.
#
#   bash scripts/web.sh                 build the site
#   bash scripts/web.sh --serve [PORT]  build it, then serve it on http://127.0.0.1:PORT/ (8080)
#
# The libraries come from Debian's source packages (apt-get source, with a source list of its
# own given to apt by option, so the system's lists are left alone). Each is built once into
# build/web/deps/<package>-<version>/ and kept: a new package version builds afresh, nothing else
# does. Only what the site needs is built (no tests, demos, tools or shared libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
web=$root/build/web
deps=$web/deps
src=$web/src
jobs=${WEB_JOBS:-$(nproc)}
# Debian's emscripten runs its tools with the machine's node, which needs Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

serve=""
port=8080
if [ "${1:-}" = "--serve" ]; then
  serve=1
  if [ -n "${2:-}" ]; then port=$2; fi
  case $port in (*[!0-9]*|'') echo "web: the port must be a number" >&2; exit 2;; esac
fi

for tool in emcc emcmake emmake apt-get dpkg-source tclsh node; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done

# ---- source packages ----
apt_dir=$web/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial" "$src"
# The same mirror and suites the machine installs from, as source entries.
suites=$(sed -n 's/^Suites: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
cat > "$apt_dir/parts/web.sources" <<EOF
Types: deb-src
URIs: ${mirror:-http://deb.debian.org/debian}
Suites: ${suites:-bookworm bookworm-updates}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
if [ ! -f "$apt_dir/lists/.updated" ] || [ -n "$(find "$apt_dir/lists/.updated" -mmin +1440)" ]; then
  apt-get "${apt_opts[@]}" update -qq
  touch "$apt_dir/lists/.updated"
fi

version_of() { apt-cache "${apt_opts[@]}" showsrc "$1" | sed -n 's/^Version: //p' | head -n 1; }

# Unpacks a source package (once per version) and prints its folder.
fetch() {
  local pkg=$1 ver dir
  ver=$(version_of "$pkg")
  [ -n "$ver" ] || { echo "web: no source package $pkg" >&2; exit 1; }
  dir=$src/$pkg-$ver
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$src/tmp" && mkdir -p "$src/tmp"
    (cd "$src/tmp" && apt-get "${apt_opts[@]}" source -qq "$pkg" >/dev/null 2>&1) \
      || { echo "web: apt-get source $pkg failed" >&2; exit 1; }
    mv "$(find "$src/tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
    rm -rf "$src/tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Builds a CMake project of a source package into deps/<pkg>-<version> once.
cmake_dep() {
  local pkg=$1; shift
  local dir ver prefix
  dir=$(fetch "$pkg"); ver=${dir##*/$pkg-}
  prefix=$deps/$pkg-$ver
  if [ ! -f "$prefix/.built" ]; then
    echo "web: building $pkg $ver"
    rm -rf "$prefix" "$web/deps-build/$pkg"
    emcmake cmake -S "$dir" -B "$web/deps-build/$pkg" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$deps_path" -DCMAKE_FIND_ROOT_PATH="$deps_path" \
      -DBUILD_SHARED_LIBS=OFF "$@" > "$web/deps-build/$pkg.log" 2>&1 \
      && emmake make -C "$web/deps-build/$pkg" -j "$jobs" install >> "$web/deps-build/$pkg.log" 2>&1 \
      || { tail -n 30 "$web/deps-build/$pkg.log"; echo "web: $pkg did not build" >&2; exit 1; }
    touch "$prefix/.built"
    rm -rf "$web/deps-build/$pkg"
  fi
  deps_path="$deps_path;$prefix"
}

mkdir -p "$deps" "$web/deps-build"
deps_path=""
cmake_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_dep libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF
# Bullet in single precision, as the desktop build links it.
cmake_dep bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
  -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
cmake_dep recastnavigation -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
cmake_dep pugixml -DPUGIXML_BUILD_TESTS=OFF
cmake_dep fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF

# SQLite: the one-file form is made from the source tree by its own build (native tools), then
# compiled for the browser without threads or loadable extensions.
sqlite_dir=$(fetch sqlite3); sqlite_ver=${sqlite_dir##*/sqlite3-}
sqlite_prefix=$deps/sqlite3-$sqlite_ver
if [ ! -f "$sqlite_prefix/.built" ]; then
  echo "web: building sqlite3 $sqlite_ver"
  rm -rf "$sqlite_prefix" "$web/deps-build/sqlite3" && mkdir -p "$web/deps-build/sqlite3" "$sqlite_prefix/include" "$sqlite_prefix/lib"
  (cd "$web/deps-build/sqlite3" && "$sqlite_dir/configure" --disable-tcl > ../sqlite3.log 2>&1 \
     && make sqlite3.c >> ../sqlite3.log 2>&1 \
     && emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
          -DSQLITE_DEFAULT_MEMSTATUS=0 >> ../sqlite3.log 2>&1 \
     && emar rcs "$sqlite_prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$sqlite_prefix/include/") \
    || { tail -n 30 "$web/deps-build/sqlite3.log"; echo "web: sqlite3 did not build" >&2; exit 1; }
  touch "$sqlite_prefix/.built"
  rm -rf "$web/deps-build/sqlite3"
fi
deps_path="$deps_path;$sqlite_prefix"

# Header-only libraries from the installed -dev packages, copied so that the browser build never
# looks into the system's include folder.
headers=$deps/headers
if [ ! -f "$headers/.built" ] || [ /usr/include/nlohmann/json.hpp -nt "$headers/.built" ]; then
  rm -rf "$headers" && mkdir -p "$headers/include"
  cp -r /usr/include/nlohmann /usr/include/stb /usr/include/CLI "$headers/include/"
  # The desktop links Debian's build of the stb functions; here they are compiled from the
  # same headers.
  mkdir -p "$headers/lib"
  printf '%s\n' '#define STB_IMAGE_IMPLEMENTATION' '#include <stb/stb_image.h>' \
    '#define STB_IMAGE_WRITE_IMPLEMENTATION' '#include <stb/stb_image_write.h>' \
    '#define STB_RECT_PACK_IMPLEMENTATION' '#include <stb/stb_rect_pack.h>' \
    '#define STB_TRUETYPE_IMPLEMENTATION' '#include <stb/stb_truetype.h>' > "$web/deps-build/stb.c"
  emcc -O2 -c "$web/deps-build/stb.c" -I"$headers/include" -o "$web/deps-build/stb.o"
  emar rcs "$headers/lib/libstb.a" "$web/deps-build/stb.o"
  touch "$headers/.built"
fi
deps_path="$deps_path;$headers"

# ---- the game ----
game=$web/game
emcmake cmake -S "$root" -B "$game" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCS_WEB_DEPS="${deps_path#;}" -DCMAKE_PREFIX_PATH="${deps_path#;}" -DCMAKE_FIND_ROOT_PATH="${deps_path#;}" \
  -DCS_BUILD_TESTS=OFF -DCS_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fexceptions" > "$web/game-configure.log" 2>&1 \
  || { tail -n 30 "$web/game-configure.log"; echo "web: the game's build could not be configured" >&2; exit 1; }
if ! emmake make -C "$game" -j "$jobs" castle-siege-web > "$web/game-build.log" 2>&1; then
  grep -v "^\[\|^make\|^Consolidate\|^Scanning" "$web/game-build.log" | head -n 60
  echo "web: the game did not build (build/web/game-build.log)" >&2
  exit 1
fi

site=$web/site
rm -rf "$site.new" && mkdir -p "$site.new"
cp "$game/castle-siege.js" "$game/castle-siege.wasm" "$game/castle-siege.data" "$site.new/"
cp "$root/app/web/index.html" "$site.new/index.html"
rm -rf "$site" && mv "$site.new" "$site"
echo "web: the site is in build/web/site ($(du -sh "$site" | cut -f1))"

if [ -n "$serve" ]; then
  echo "web: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec node "$root/tests/web/serve.mjs" "$site" "$port"
fi
