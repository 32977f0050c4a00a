#!/usr/bin/env bash
# Sets up the machine, builds t4slips and starts it with the given arguments.
# The run uses the current folder (LST.PRN, ABORTOUT.DTA), so start it where those belong.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-debian.sh"

log="$root/build/build.log"
mkdir -p "$root/build"
if ! { cmake -S "$root" -B "$root/build" && cmake --build "$root/build" -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed (log: $log)." >&2
  exit 1
fi
exec "$root/build/t4slips" "$@"
