# Sourced by ./play, ./test and ./bench: installs the Debian packages the build needs, once.
# Usage: ensure_packages PACKAGE...   (each "package:why")

ensure_packages() {
  local missing=() why=() entry pkg
  for entry in "$@"; do
    pkg=${entry%%:*}
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
      why+=("  $pkg: ${entry#*:}")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing what is missing through apt-get:"
  printf '%s\n' "${why[@]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these packages are missing and this is not root, and there is no sudo." >&2
      echo "       Install them yourself: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  # sudo may refuse (no password at hand, not in sudoers) as apt-get may fail: either way the
  # line to run by hand comes last.
  if ! "${sudo[@]}" apt-get update -qq ||
     ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "error: the packages could not be installed." >&2
    echo "       Install them yourself: apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# What the release build needs (./play, the .deb, and a packager's build): the compiler's tools,
# SDL2 for the window and sound, libpng for the art tools, and the libraries the programs are
# built with. The one list of build dependencies: the README's packagers' section and
# debian/control's Build-Depends name the same (a test holds them together); g++ is Debian's
# build-essential there.
RELEASE_PACKAGES=(
  "cmake:configures the build"
  "ninja-build:runs the build"
  "g++:compiles the game"
  "pkg-config:finds SDL2"
  "libsdl2-dev:the game's window, keyboard and sound"
  "libpng-dev:reads and writes PNG pictures in the art tools"
  "libcli11-dev:reads the command lines of the game, huxtool and the other programs"
  "zlib1g-dev:packs the snapshots in the state files and checks their sums"
  "libtomlplusplus-dev:reads the player's settings file"
  "libx11-dev:lets the game sleep on the X connection and survive a destroyed window"
  "nlohmann-json3-dev:writes the game's state as JSON, and reads huxsim's in the tests"
  "libxext-dev:sends the game's pictures to the X server through shared memory"
  "libx11-xcb-dev:sends the small changes of the game's pictures without reading the connection"
  "scdoc:writes the manual pages"
)
# Every other build configures the tests and benchmarks beside the game.
BUILD_PACKAGES=(
  "${RELEASE_PACKAGES[@]}"
  "libgtest-dev:the unit tests"
  "libbenchmark-dev:the benchmarks"
)
# What the tests need besides: a second compiler with the sanitizer and fuzzer run-times, and a
# PCX reader to check the pictures against.
TEST_PACKAGES=(
  "clang:builds the fuzz targets"
  "libclang-rt-14-dev:the sanitizer and fuzzer run-times for clang"
  "imagemagick:checks that common tools read the game's pictures"
  "x11-utils:xwininfo reads the window's size and place in the tests"
  "dpkg-dev:works out the .deb's dependencies (dpkg-shlibdeps)"
  "file:lets CPack find the programs in the .deb"
  "lintian:checks the .deb as Debian checks its packages"
  "devscripts:hardening-check, which checks the programs' hardening"
  "debhelper:builds the source package in debian/ with dpkg-buildpackage"
  "appstream:validates the AppStream metainfo"
  "desktop-file-utils:validates the desktop entry"
  "man-db:renders the manual pages, with groff's warnings"
  "xvfb:a display server for the window's tests and for starting the packaged game"
  "xauth:lets Xvfb start"
  "xdotool:finds the game's window, types keys into it and destroys it in the tests"
  "strace:counts the game's reads of the X connection in the window's tests"
  "x11-apps:xwd, which takes a picture of the game's window"
  "clang-format:checks that the code is formatted as .clang-format says"
  "chromium:the browser the page's tests run in, headless"
  "nodejs:runs the page's tests, with npm to install playwright-core, which drives the browser"
  "retroarch-dev:libretro.h, to build the libretro core"
  "retroarch:the frontend the libretro core is tested in"
  "dbus:a D-Bus session (dbus-run-session), without which RetroArch aborts at start"
)
# The game in the browser (./play --web, and the browser build beside the desktop one in ./test):
# the WebAssembly compiler, the node module its optimiser needs, and a server for the site.
WEB_PACKAGES=(
  "emscripten:compiles the game to WebAssembly for the browser"
  "node-acorn:emscripten's optimiser needs it"
  "python3:serves the site for ./play --web"
)
# Debian's nodejs comes without npm, which installs playwright-core; a Node.js that brings its
# own npm needs no other.
if ! command -v npm >/dev/null 2>&1; then
  TEST_PACKAGES+=("npm:installs playwright-core, which drives the browser in the page's tests")
fi
