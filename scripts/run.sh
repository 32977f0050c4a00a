#!/usr/bin/env bash
# Sets up the machine, builds the program t4slips (only the program: not its tests, tools and
# benchmarks) and starts it with the given arguments. The build's output goes to
# build/build.log and is shown only when the build fails.
# The run uses the current folder (LST.PRN, ABORTOUT.DTA), so start it where those belong.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-debian.sh"

log="$root/build/build.log"
mkdir -p "$root/build"
if [ -x "$root/build/t4slips" ]; then
  echo "Building t4slips..." >&2
else
  echo "Building t4slips; the first build takes a while (about 20 seconds on four cores)..." >&2
fi
if ! { cmake -S "$root" -B "$root/build" &&
  cmake --build "$root/build" --target t4slips -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed (log: $log)." >&2
  exit 1
fi
exec "$root/build/t4slips" "$@"
