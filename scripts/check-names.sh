#!/usr/bin/env bash
# Checks the project's one naming style with clang-tidy's readability-identifier-naming over
# every source file of src, tests and bench (the rules and the system's own names it leaves as
# they are: .clang-tidy). Needs a configured build folder with compile_commands.json (any build
# of this project has one); BUILD defaults to build/. Prints each name that breaks the style and
# fails when there is one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/compile_commands.json" ] || {
  echo "check-names.sh: $build has no compile_commands.json: configure the build first" >&2
  exit 2
}
log="$build/names.log"
# g++'s own warning options (-Wno-restrict) are unknown to clang: not a finding.
if run-clang-tidy -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
  "$root/(src|tests|bench)/" >"$log" 2>&1; then
  exit 0
fi
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(error|warning):' | sort -u >&2
echo "check-names.sh: names outside the project's style (full output in $log)" >&2
exit 1
