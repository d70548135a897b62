# shellcheck shell=bash
# Sourced by the checks that build in a scratch folder of their own.

# Removes SCRATCH for a fresh start, refusing any path but one inside a build
# tree's checks/ folder, where every check's scratch lies, or inside the
# temporary folder autopkgtest gives a Debian package's tests: a misplaced
# argument must never remove sources.
remove_scratch() { # SCRATCH
  case $1 in
  */checks/?* | "${AUTOPKGTEST_TMP:-/nonexistent}"/?*) rm -rf "$1" ;;
  *)
    echo "$0: refusing to remove $1, which is not inside a build tree's checks/ folder or \$AUTOPKGTEST_TMP: pass the check a scratch path there" >&2
    exit 2
    ;;
  esac
}
