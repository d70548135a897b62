#!/usr/bin/env bash
# A tree's programs carry exactly the sanitizers the tree is configured with:
# a sanitized build checks nothing unless its programs call the sanitizers'
# runtimes, and an unsanitized one must not be sanitized behind its back; and
# a test run that sets a sanitizer's options runs a tree built with it.
# Each sanitizer shows by its runtime's entry points, which the program
# defines (clang++ links the runtimes statically) or imports (g++'s shared
# runtimes) either way.
# Usage: sanitizer_runtimes.sh
#   The context gives the tree's sanitizers (a LIST such as
#   "address,undefined", or empty) and its programs: the program and the
#   unit tests.
set -u
if [ $# -ne 0 ]; then
  echo "usage: sanitizer_runtimes.sh (it takes all from the context)" >&2
  exit 2
fi
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ sanitizers=$(context sanitizers) && program=$(context program) &&
  queue_test=$(context queue_test) && resources_test=$(context resources_test); } || exit 2
declare -A symbol=([address]=__asan_init [undefined]=__ubsan_handle_ [leak]=__lsan_
  [thread]=__tsan_init)
IFS=';,' read -r -a configured <<<"$sanitizers"
set -- "$program" "$queue_test" "$resources_test"
status=0
for sanitizer in "${configured[@]}"; do
  [ -n "${symbol[$sanitizer]:-}" ] || { echo "no way to see sanitizer $sanitizer" >&2; status=1; }
done
for program in "$@"; do
  symbols=$(nm "$program") || { echo "nm cannot read $program" >&2; exit 1; }
  for sanitizer in "${!symbol[@]}"; do
    found=no
    grep -q " ${symbol[$sanitizer]}" <<<"$symbols" && found=yes
    wanted=no
    for name in "${configured[@]}"; do [ "$name" = "$sanitizer" ] && wanted=yes; done
    # AddressSanitizer's runtime holds LeakSanitizer's, whose entry points
    # clang++'s static runtime defines where leak is not named too.
    if [ "$sanitizer" = leak ] && [ "$wanted" = no ] && [[ " ${configured[*]} " == *" address "* ]]; then
      wanted=$found
    fi
    [ "$wanted" = "$found" ] ||
      { echo "$program: $sanitizer configured: $wanted, linked: $found" >&2; status=1; }
  done
done
# A test run that sets a sanitizer's options (as the sanitize test preset
# does) expects that sanitizer: a tree built without it would pass unchecked.
declare -A options=([address]=ASAN_OPTIONS [undefined]=UBSAN_OPTIONS)
for sanitizer in "${!options[@]}"; do
  if [ -n "${!options[$sanitizer]:-}" ] && [[ " ${configured[*]} " != *" $sanitizer "* ]]; then
    echo "the test run sets ${options[$sanitizer]}, but the tree is built without $sanitizer" >&2
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "every program carries exactly: ${configured[*]:-no sanitizer}"
exit "$status"
