#!/usr/bin/env bash
# Installs what the project needs on Debian 12 and is missing here: the Debian
# packages of deps/debian-packages.txt, Node.js with npm, and the npm packages of
# web/package.json. A second run finds everything in place and returns quickly.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

wanted=$(grep -v '^\s*#' "$ROOT/deps/debian-packages.txt" | awk 'NF {print $1}')
# Node.js may come from another source than Debian's (nodesource bundles npm);
# only ask Debian for it when no node or npm command is there.
command -v node >/dev/null 2>&1 || wanted="$wanted nodejs"
command -v npm >/dev/null 2>&1 || wanted="$wanted npm"

missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Servers are started by the tests themselves; keep package scripts from
  # starting them (there may be no service manager at all).
  policy=/usr/sbin/policy-rc.d
  made_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod +x "$policy"
    made_policy=1
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  if [ "$made_policy" = 1 ]; then $SUDO rm -f "$policy"; fi
else
  echo "setup: Debian packages in place"
fi

# Browser libraries and the browser-test driver (web/), and the servers the
# browser tests start on loopback (tests/browser/), pinned by their lock files.
for dir in "$ROOT/web" "$ROOT/tests/browser"; do
  [ -f "$dir/package.json" ] || continue
  if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "setup: installing npm packages in ${dir#"$ROOT/"}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  else
    echo "setup: npm packages in ${dir#"$ROOT/"} in place"
  fi
done
