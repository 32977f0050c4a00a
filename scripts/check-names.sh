#!/usr/bin/env bash
# Checks the project's one naming style with clang-tidy's readability-identifier-naming over
# every source file of src, tests and bench. The rules are .clang-tidy's; the system's own names,
# which keep their spelling, are the one list of scripts/system-names.txt, made here the ignore
# list of each kind of name that has a rule. Needs a configured build folder with
# compile_commands.json (any build of this project has one); BUILD defaults to build/. Prints
# each name that breaks the style and fails when there is one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/compile_commands.json" ] || {
  echo "check-names.sh: $build has no compile_commands.json: configure the build first" >&2
  exit 2
}
log="$build/names.log"

# The rules, and for each kind of name the system's names as the names it leaves as they are
# (GoogleTest's PrintTo too, for functions).
names="$(grep -v '^#' "$root/scripts/system-names.txt" | paste -sd '|')"
config="$(cat "$root/.clang-tidy")"
for kind in Function Method PrivateMember PublicMember ProtectedMember Variable Parameter \
  LocalConstant ConstexprVariable GlobalConstant ClassConstant; do
  extra=""
  [ "$kind" = Function ] && extra="PrintTo|"
  config+=$'\n'"  - { key: readability-identifier-naming.${kind}IgnoredRegexp, value: '^(${extra}${names})\$' }"
done

# g++'s own warning options (-Wno-restrict) are unknown to clang: not a finding.
if run-clang-tidy -p "$build" -quiet -j "$(nproc)" -config="$config" \
  -extra-arg=-Wno-unknown-warning-option "$root/(src|tests|bench)/" >"$log" 2>&1; then
  exit 0
fi
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(error|warning):' | sort -u >&2
echo "check-names.sh: names outside the project's style (full output in $log)" >&2
exit 1
