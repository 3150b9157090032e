#!/usr/bin/env bash
# The browser budgets: the site's size, the time from navigation to the first picture, the pace
# of play over 20 s and the main thread's time per frame in headless Chromium, beside the desktop
# game's main-thread time per frame measured in the same run under Xvfb.
#   bench/web.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
  "xvfb:a display server without a screen" "xdotool:types the keys into the game's window" \
  "xauth:lets Xvfb start"
seconds=${1:-20}

cmake --preset default -DHUX_WEB=ON >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target huxlerama hux_web_site >/dev/null
scripts/web-test-deps.sh

desktop=$(tests/support/with-xvfb.sh bench/web_desktop_frame.sh "$PWD/build/huxlerama" \
  "$PWD/build/data" "$seconds")
node tests/web/bench.mjs "$PWD/build/web/site" "$seconds" "$desktop"
