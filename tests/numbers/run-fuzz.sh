#!/bin/sh
# Fuzzes FIXNUMBR for a fixed time in a build of its own made with clang.
#   tests/numbers/run-fuzz.sh [SECONDS]      (default 60)
# The build goes to build-fuzz/ at the top of the tree (or $T4_FUZZ_BUILD). The fuzzer starts
# from the seed corpus beside this script (three format characters, then the typed text), works
# in a scratch copy of it, and saves any crashing input under the build folder. Exits non-zero
# when the fuzzer finds a crash, a sanitizer report or a broken invariant.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${T4_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS"

CXX=clang++ cmake -S "$root" -B "$build" -DT4_BUILD_FUZZ=ON -DT4_BUILD_BENCH=OFF \
  -DT4_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_fixnumbr -j"$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$here"/fuzz_corpus/* "$corpus"/
mkdir -p "$build/fuzz-artifacts"

"$build/tests/numbers/fuzz_fixnumbr" -max_total_time="$seconds" -seed=1 -max_len=20 \
  -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 "$corpus"
