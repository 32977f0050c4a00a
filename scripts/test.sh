#!/usr/bin/env bash
# Sets up the machine, builds t4slips with warnings as errors and runs every test:
# unit, dialogue and end-to-end tests through ctest, then the fuzzers (FIXNUMBR and the CSV rows of
# t4slips-csv, 30 seconds each) when they are there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-debian.sh"

jobs="$(nproc)"
cmake -S "$root" -B "$root/build" -DT4_WERROR=ON
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

fuzz="$root/tests/numbers/run-fuzz.sh"
if [ -f "$fuzz" ]; then
  bash "$fuzz" 30
fi
