#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing t4slips need.
# Quick when everything is there already: it only asks dpkg, and runs apt-get for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libncurses-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux faketime
  man-db groff-base dpkg-dev file lintian
  clang libclang-rt-dev clang-tidy
  libharfbuzz-dev zlib1g-dev fonts-dejavu-core poppler-utils qpdf
  libcsv-dev
  libxml2-dev libxml2-utils
  sqlite3
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
