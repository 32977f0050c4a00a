#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install` under umask 000 and checks
# what a user gets: exactly these files and folders with these modes (folders 0755 whatever the
# umask), the programs running from there, and gzipped manual pages that groff and man read
# without a warning and that `man` finds by name.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
# One locale that every Debian machine has, whatever the caller's is: man warns on a missing one.
export LC_ALL=C.UTF-8

build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! (umask 000 && cmake --install "$build" --prefix "$prefix") >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# Every file under the prefix, with its mode: nothing more (no tests, benchmarks or build tools,
# nothing a run writes) and nothing less.
expected="0644 share/doc/t4slips/README.md
0644 share/doc/t4slips/changelog.Debian.gz
0644 share/doc/t4slips/copyright
0644 share/doc/t4slips/docs/slip-page.png
0644 share/doc/t4slips/docs/summary-page.png
0644 share/doc/t4slips/examples/employees-1992.csv
0644 share/man/man1/t4slips-csv.1.gz
0644 share/man/man1/t4slips-lst.1.gz
0644 share/man/man1/t4slips-return.1.gz
0644 share/man/man1/t4slips.1.gz
0755 bin
0755 bin/t4slips
0755 bin/t4slips-csv
0755 bin/t4slips-lst
0755 bin/t4slips-return
0755 share
0755 share/doc
0755 share/doc/t4slips
0755 share/doc/t4slips/docs
0755 share/doc/t4slips/examples
0755 share/man
0755 share/man/man1"
installed="$(cd "$prefix" && find . -mindepth 1 -printf '%#m %P\n' | sed 's/^00*/0/' | LC_ALL=C sort)"
if [ "$installed" != "$expected" ]; then
  fail "installed files differ from the expected ones"
  diff <(echo "$expected") <(echo "$installed") >&2
fi

# The programs run from the prefix, in an empty folder, and leave it empty.
run_dir="$work/run"
mkdir "$run_dir"
for program in t4slips t4slips-lst t4slips-csv t4slips-return; do
  version="$(cd "$run_dir" && HOME="$work/home" "$prefix/bin/$program" --version 2>&1)"
  [ "$version" = "$program 92.1" ] || fail "$program --version printed '$version'"
  usage="$(cd "$run_dir" && HOME="$work/home" "$prefix/bin/$program" --help 2>&1 | head -n 1)"
  case "$usage" in
    "Usage: $program "*) ;;
    *) fail "$program --help began with '$usage'" ;;
  esac
done
left="$(ls -A "$run_dir")"
[ -z "$left" ] || fail "the programs wrote into the current folder: $left"
[ ! -e "$work/home" ] || fail "the programs wrote into HOME"

# The pages: no warning from groff (every warning on) nor from man, and found by name.
for page in "$prefix"/share/man/man1/*.1.gz; do
  name="$(basename "$page" .1.gz)"
  warnings="$(zcat "$page" | groff -man -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "groff warns on $name.1: $warnings"
  if ! MANPAGER=cat MANWIDTH=80 man --warnings=w -l "$page" >"$work/page.txt" 2>"$work/man.err"; then
    fail "man -l $name.1 failed"
  fi
  [ ! -s "$work/man.err" ] || fail "man -l warns on $name.1: $(cat "$work/man.err")"
  grep -q "^NAME" "$work/page.txt" || fail "man -l $name.1 shows no NAME section"
  found="$(MANPAGER=cat MANWIDTH=80 man -M "$prefix/share/man" "$name" 2>&1 | sed -n '/^NAME/{n;p;q}')"
  grep -Eq "^ +$name +- " <<<"$found" || fail "man -M PREFIX/share/man $name found '$found'"
  # With PREFIX/bin on PATH, `man NAME` looks in PREFIX/share/man by itself.
  located="$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w "$name" 2>&1)"
  [ "$located" = "$page" ] || fail "man -w $name with PREFIX/bin on PATH found '$located'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed into a prefix: files, modes, programs and manual pages as expected"
