#!/usr/bin/env bash
# Builds the Debian package with `cpack -G DEB` under umask 000 (into a temporary folder) and
# reads it back with dpkg-deb: its name, version and dependencies, exactly these files under
# /usr with these modes, every folder 0755, programs that run from the unpacked tree, and no
# error from lintian when it is installed, and no missing hardening; the copyright file under the
# MIT (Expat) licence and the changelog naming every program.
# Usage: debian_package_test.sh BUILD_DIR
set -uo pipefail
# One locale that every Debian machine has, whatever the caller's is: man warns on a missing one.
export LC_ALL=C.UTF-8

build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! (umask 000 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
deb="$work/t4slips_92.1-1_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: no package $deb; cpack made: $(ls "$work")" >&2
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "t4slips" ] || fail "Package: $(field Package)"
[ "$(field Version)" = "92.1-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = "utils" ] || fail "Section: $(field Section)"
# The runtime libraries of the terminal, the T4 file, the PDF pages and the CSV files, and the
# font of the pages.
depends="$(field Depends)"
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"  # the package names alone
for package in fonts-dejavu-core libncursesw6 libtinfo6 libsqlite3-0 libharfbuzz-subset0 \
  libharfbuzz0b zlib1g libcsv3 libc6 libstdc++6; do
  grep -Fxq "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
# No development package, no test or benchmark library, and no drawing library: the programs
# write their PDF files themselves.
for package in libncurses-dev libsqlite3-dev libharfbuzz-dev zlib1g-dev libcsv-dev libgtest-dev \
  libbenchmark-dev libcairo2; do
  ! grep -Fxq "$package" <<<"$names" || fail "Depends names $package: $depends"
done

# The files, with their modes and owners.
expected="-rw-r--r-- root/root ./usr/share/doc/t4slips/README.md
-rw-r--r-- root/root ./usr/share/doc/t4slips/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/t4slips/copyright
-rw-r--r-- root/root ./usr/share/doc/t4slips/docs/slip-page.png
-rw-r--r-- root/root ./usr/share/doc/t4slips/docs/summary-page.png
-rw-r--r-- root/root ./usr/share/doc/t4slips/examples/employees-1992.csv
-rw-r--r-- root/root ./usr/share/man/man1/t4slips-csv.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/t4slips-lst.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/t4slips-return.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/t4slips.1.gz
-rwxr-xr-x root/root ./usr/bin/t4slips
-rwxr-xr-x root/root ./usr/bin/t4slips-csv
-rwxr-xr-x root/root ./usr/bin/t4slips-lst
-rwxr-xr-x root/root ./usr/bin/t4slips-return"
contents="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort -k3 | LC_ALL=C sort -s -k1,1)"
if [ "$contents" != "$expected" ]; then
  fail "the package's files differ from the expected ones"
  diff <(echo "$expected") <(echo "$contents") >&2
fi

# Every folder is 0755, whatever the umask the package was made under.
folders="$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print $1, $6}')"
[ -z "$folders" ] || fail "folders that are not 0755: $folders"

# The copyright file in the machine-readable form, under the MIT (Expat) licence, and the
# changelog naming every program.
dpkg-deb -x "$deb" "$work/root"
copyright="$work/root/usr/share/doc/t4slips/copyright"
head -n 1 "$copyright" | grep -Fxq 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable form: $(head -n 1 "$copyright")"
[ "$(grep -c '^License: Expat$' "$copyright")" = 2 ] ||
  fail "copyright does not give the Files and the text of License: Expat"
! grep -qi 'no licence' "$copyright" || fail "copyright still says that no licence is chosen"
changelog="$(zcat "$work/root/usr/share/doc/t4slips/changelog.Debian.gz")"
for program in t4slips t4slips-lst t4slips-csv t4slips-return; do
  grep -Eq "(^| )$program( |;|$)" <<<"$changelog" || fail "the changelog does not name $program"
done

# lintian, where the machine has it (scripts/setup-debian.sh installs it), finds no error, and
# with every informational and pedantic tag shown, no missing hardening (fortified functions,
# stack protector, relro, bind now, PIE) in the programs.
if command -v lintian >/dev/null; then
  lintian -I --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  if grep -q '^E: ' "$work/lintian.txt"; then
    fail "lintian reports errors:"
    grep '^E: ' "$work/lintian.txt" >&2
  fi
  if grep -q ': hardening-' "$work/lintian.txt"; then
    fail "lintian reports missing hardening:"
    grep ': hardening-' "$work/lintian.txt" >&2
  fi
fi

# The unpacked programs run, stripped of their debugging sections.
for program in t4slips t4slips-lst t4slips-csv t4slips-return; do
  version="$("$work/root/usr/bin/$program" --version 2>&1)"
  [ "$version" = "$program 92.1" ] || fail "packaged $program --version printed '$version'"
  if readelf -S "$work/root/usr/bin/$program" | grep -q '\.debug_info'; then
    fail "packaged $program is not stripped"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "Debian package: fields, dependencies, files and programs as expected"
