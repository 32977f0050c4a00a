#!/usr/bin/env bash
# Sets up the machine, builds t4slips with warnings as errors, checks the naming style
# (scripts/check-names.sh) and runs every test: unit, dialogue and end-to-end tests through
# ctest, then the fuzzers of FIXNUMBR and of the CSV rows of
# t4slips-csv, 30 seconds each. The fuzzers' output goes to build/fuzz.log. The run ends with one
# verdict line: the tests passed, the fuzz runs and the time taken, or what failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzzSeconds=30
ctestLog="$root/build/ctest.log"
fuzzLog="$root/build/fuzz.log"

verdict() {
  echo "scripts/test.sh: $1 ($((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

"$root/scripts/setup-debian.sh"

jobs="$(nproc)"
if ! { cmake -S "$root" -B "$root/build" -DT4_WERROR=ON && cmake --build "$root/build" -j"$jobs"; }; then
  verdict "FAILED: the build (output above)"
  exit 1
fi
if ! "$root/scripts/check-names.sh" "$root/build"; then
  verdict "FAILED: the naming style (names above)"
  exit 1
fi
if ! ctest --test-dir "$root/build" --output-on-failure -j"$jobs" | tee "$ctestLog"; then
  verdict "FAILED: ctest (output above and in build/ctest.log)"
  exit 1
fi
tests="$(grep -Eo 'tests passed, 0 tests failed out of [0-9]+' "$ctestLog" | grep -Eo '[0-9]+$')"
skipped="$(sed -n '/The following tests did not run:/,$p' "$ctestLog" | grep -c '(Skipped)' || true)"

echo "Fuzzing FIXNUMBR and the CSV rows, $fuzzSeconds s each (log: build/fuzz.log)..."
if ! bash "$root/tests/numbers/run-fuzz.sh" "$fuzzSeconds" >"$fuzzLog" 2>&1; then
  tail -n 40 "$fuzzLog"
  verdict "FAILED: a fuzzer found a fault (the end of build/fuzz.log above)"
  exit 1
fi
mapfile -t runs < <(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$fuzzLog")

verdict "passed: names in style; $tests ctest tests ($skipped skipped); fuzz runs without a fault: FIXNUMBR \
${runs[0]:-?}, CSV rows ${runs[1]:-?}"
