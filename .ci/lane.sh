#!/usr/bin/env bash
# One lane of CI, an entry of .ci/matrix: makes a fresh minimal testbed of its
# suite by mmdebstrap, with a clone of HEAD, the entry and the documents'
# lines for its Kind in root's home, and runs the Kind's script there, entered
# by bubblewrap (`enter`): debian.sh (then packages.sh) for Kind debian,
# build-only.sh for the others. Each runs every sh block the documents give
# for its Kind (tests/docs/document_commands.py) as written.
# Usage: .ci/lane.sh LANE RESULTS [SLOTS]   from a checkout, as root: tests
#        HEAD, as committed; SLOTS steps run side by side (default 1)
set -euo pipefail

lane=${1:?usage: .ci/lane.sh LANE RESULTS [SLOTS]} results=${2:?usage: .ci/lane.sh LANE RESULTS [SLOTS]}
slots=${3:-1}
cd "$(dirname "$0")/.."
mkdir -p "$results"
testbed=$(mktemp -d "${TMPDIR:-/var/tmp}/lane-$lane.XXXXXX")
# The testbed goes once nothing runs in it any more: an interrupted lane
# kills its namespace first.
inside_pid=
trap '{ [ -z "$inside_pid" ] || { kill -KILL "$inside_pid"; wait "$inside_pid"; }; } 2>/dev/null || true
  rm -rf --one-file-system "$testbed"' EXIT
trap 'exit 130' INT TERM
# The lane's entry in HEAD's .ci/matrix, read by its one reader into files.
entry=$testbed/entry
git show HEAD:.ci/matrix >"$testbed/matrix"
/usr/bin/python3 -B tests/support/ci_matrix.py entry "$testbed/matrix" "$lane" "$entry"
suite=$(cat "$entry/Suite")
kind=$(cat "$entry/Kind")
apt_option=$(cat "$entry/Apt-option" 2>/dev/null || true)
# The script the lane's Kind runs in the testbed.
case $kind in
debian) script=debian.sh ;;
oldest-cmake | windows) script=build-only.sh ;;
*) echo ".ci/matrix: no kind of lane is called $kind" && exit 1 ;;
esac
options=()
[ -z "$apt_option" ] || options=(--aptopt="$apt_option")
mmdebstrap --variant=minbase --mode=root "${options[@]}" "$suite" "$testbed/root" >"$results/testbed.log" 2>&1 ||
  { tail -n 30 "$results/testbed.log"; echo "no $suite testbed"; exit 1; }
# Runs COMMAND as root in the testbed ROOT, in mount and PID namespaces of
# its own, which end with it or with this process; by pivot_root, not chroot,
# so that the user namespaces of Debian's tools work inside. The command
# mounts /proc itself: bwrap's --proc covers parts of it read-only, and a
# covered /proc keeps nested user namespaces (autopkgtest's, sbuild's) from
# mounting their own. The tree's own device nodes work (--dev-bind), as
# piuparts' chroots (in /tmp, the tree's own) need theirs. The environment is a
# login's.
# Root's home inside the testbed, where the lane runs.
testbed_home=/root
enter() { # ROOT COMMAND...
  bwrap --dev-bind "$1" / --dev /dev --dev-bind-try /dev/console /dev/console \
    --dev-bind-try /dev/fuse /dev/fuse --dir /proc --bind /sys /sys \
    --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
    --chdir "$testbed_home" -- /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME="$testbed_home" TERM=dumb LANG=C.UTF-8 /bin/sh -c 'mount -t proc proc /proc && exec "$@"' enter "${@:2}"
}
home=$testbed/root$testbed_home
# The testbed gets a clone of HEAD in root's home, as a newcomer's would be,
# and HEAD's files as a tarball for the builds beside it.
checkout=$home/ListPriorityQueue
git clone -q --no-checkout "$PWD" "$checkout" && git -C "$checkout" checkout -q --detach "$(git rev-parse HEAD)"
git archive --format=tar HEAD >"$home/sources.tar"
# The documents' lines each lane runs, read here, as python3 comes into a
# testbed only with the test set-up: the quick start's, each one line, and
# those the documents give for the lane's Kind
# (tests/docs/document_commands.py); for the Windows lane, the DLLs
# BUILDING.md says a program needs.
mkdir "$home/lines" "$home/example" "$home/windows-dlls"
/usr/bin/python3 -B "$checkout/tests/docs/document_commands.py" lane-lines "$checkout" "$kind" "$home/lines"
for linking in static dynamic; do
  /usr/bin/python3 -B "$checkout/tests/docs/documents_against_program.py" dlls "$checkout/BUILDING.md" "$linking" \
    >"$home/windows-dlls/$linking"
done
# The README's example: its source, the text it prints, and its whole
# CMakeLists.txt for each way.
# -B: the clone stays as a newcomer's, with no bytecode of the host's.
example=(/usr/bin/python3 -B "$checkout/tests/consumer/readme_example.py")
"${example[@]}" source "$checkout/README.md" "$home/example/your_program.cpp"
"${example[@]}" shows "$checkout/README.md" "$home/example/prints"
for way in subdirectory fetchcontent find-package; do
  "${example[@]}" cmakelists "$checkout/README.md" "$way" "$home/example/CMakeLists.$way.txt"
done
cp -r "$entry" "$home/entry"
mkdir "$home/ci" "$home/results" && cp .ci/lib.sh .ci/debian.sh .ci/packages.sh .ci/build-only.sh "$home/ci/"
# The names of the documents' lines that the lane has run, from every script.
: >"$home/results/lines-run"
status=0
enter "$testbed/root" bash "$testbed_home/ci/$script" "$lane" "$slots" &
inside_pid=$!
wait "$inside_pid" || status=$?
inside_pid=
cp -r "$home/results/." "$results/" 2>/dev/null || true
exit "$status"
