#!/bin/sh
# Fuzzes FIXNUMBR and the CSV reading path of t4slips-csv, each for a fixed time, in a build of
# their own made with clang, without the hardening flags (the sanitizers watch the library calls
# themselves).
#   tests/numbers/run-fuzz.sh [SECONDS]      (each target; default 60)
# The build goes to build-fuzz/ at the top of the tree (or $T4_FUZZ_BUILD). Each fuzzer starts
# from its seed corpus (for FIXNUMBR beside this script: three format characters, then the typed
# text; for the CSV rows in tests/csv/fuzz_corpus: whole CSV files), works in a scratch copy of
# it, and saves any crashing input under the build folder. Exits non-zero when a fuzzer finds a
# crash, a sanitizer report or a broken invariant.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${T4_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS"

CXX=clang++ cmake -S "$root" -B "$build" -DT4_BUILD_FUZZ=ON -DT4_BUILD_BENCH=OFF \
  -DT4_WERROR=ON -DT4_HARDENING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_fixnumbr fuzz_csv_rows -j"$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/fuzz-artifacts"

# fuzz TARGET CORPUS MAX_LEN
fuzz() {
  mkdir "$scratch/$1"
  cp "$2"/* "$scratch/$1"/
  "$build/tests/$3/$1" -max_total_time="$seconds" -seed=1 -max_len="$4" \
    -artifact_prefix="$build/fuzz-artifacts/$1-" -print_final_stats=1 "$scratch/$1"
}

fuzz fuzz_fixnumbr "$here/fuzz_corpus" numbers 20
fuzz fuzz_csv_rows "$root/tests/csv/fuzz_corpus" csv 4096
