#!/usr/bin/env bash
# The binaries the build makes are hardened as cmake/hardening.cmake asks: position-independent,
# relocations read-only and bound at start-up, a stack protector, and, in an optimised build
# without the sanitizers, fortified libc calls. What lintian's hardening tags look for, checked
# on every build rather than only on the package.
#
#   hardened_binaries.sh FORTIFIED(0|1) BINARY...
#
# Exit 0 when every binary holds, 1 on the first that does not, 77 (skipped) without readelf.
set -euo pipefail

fortified=${1:?usage: hardened_binaries.sh FORTIFIED BINARY...}
shift
command -v readelf >/dev/null || {
  echo "SKIP: readelf (binutils) is missing"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for binary in "$@"; do
  name=$(basename "$binary")
  readelf -h "$binary" | grep -qE '^ *Type: +DYN' || fail "$name is not position-independent"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$name has no read-only relocations (relro)"
  readelf -dW "$binary" | grep -qE 'BIND_NOW|FLAGS.*\bNOW\b' || fail "$name is not bound now"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  if ((fortified)); then
    grep -qE '__[a-z_]+_chk(@|\b)' <<<"$symbols" || fail "$name calls no fortified function"
  fi
  echo "$name: hardened$( ((fortified)) && echo ", fortified")"
done
