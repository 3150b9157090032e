#!/usr/bin/env bash
# Installs the npm package the browser tests drive Chromium with (playwright-core, no browser of
# its own) into tests/web/node_modules, as package-lock.json pins it; does nothing when that is
# in place already. The version is the newest that runs on Debian 12's Node.js 18.
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
installed=node_modules/.package-lock.json
if [ -f "$installed" ] && [ "$installed" -nt package-lock.json ] &&
   [ -f node_modules/playwright-core/package.json ]; then
  exit 0
fi
# The browser is Debian's; nothing may fetch one.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
command -v npm >/dev/null || { echo "npm is missing: it comes with Node.js" >&2; exit 1; }
npm ci --no-audit --no-fund --loglevel=error
