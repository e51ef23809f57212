#!/usr/bin/env bash
# Installs the browser test's DevTools protocol client into build/web/node with npm, at the
# versions tests/web/package-lock.json names; again only when the lock file changes.
set -euo pipefail
cd "$(dirname "$0")/.."
tools=build/web/node
mkdir -p "$tools"
if [ ! -d "$tools/node_modules/puppeteer-core" ] || ! cmp -s tests/web/package-lock.json "$tools/package-lock.json"; then
  cp tests/web/package.json tests/web/package-lock.json "$tools/"
  # The client's own browser download is off: the test drives the machine's chromium.
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$tools" --no-audit --no-fund --loglevel=error
fi
