#!/usr/bin/env bash
# Sets up the machine, builds t4slips optimised and runs every benchmark. Each benchmark prints
# its figures beside a floor measured in the same run on the same machine.
# Scratch files go to a folder under build-bench/ (a real disk, as the file benchmarks need).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-debian.sh"

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DT4_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
scratch="$build/scratch"
mkdir -p "$scratch"

run() {
  echo
  echo "== $*"
  "$@"
}

run "$build/bench/startup/t4_bench_startup"
run "$build/bench/numbers/bench_fixnumbr" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
run "$build/bench/files/t4_bench_files" 100000 10000 "$scratch"
run "$build/bench/maintenance/maintenance_check_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
run "$build/bench/maintenance/maintenance_listing_bench" 100000
run "$build/bench/maintenance_report/bench_error_report" 100000 7
run "$build/bench/printing/print_run_bench" --records 100000 --repeat 3 --dir "$scratch"
run "$build/bench/csv/csv_bench" 100000 5 "$scratch"
run "$build/bench/return/return_bench" --summary 100000 --copies 10000 --xml 100000 --repeat 5 --dir "$scratch"
run "$build/bench/printing/pdf_run_bench" --records 10000,100000 --repeat 3 --dir "$scratch/pdf"
