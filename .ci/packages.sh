#!/usr/bin/env bash
# The Debian packages of a lane of Kind debian, in its testbed, after
# debian.sh: built by BUILDING.md's lines, and judged by the release's own
# tools.
# Usage: packages.sh LANE SLOTS
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/lib.sh"
packages() {
  local apt_options=() apt_option
  apt_option=$(field Apt-option optional)
  [ -z "$apt_option" ] || apt_options=(--aptopt="$apt_option")
  cd "$checkout"
  # 3. The packages, built by BUILDING.md's lines, which install them here,
  # in a copy of the sources where the dev preset has left build/; binaries
  # again from a path with a space and a letter beyond ASCII (dpkg maps no
  # such build path out of the debugging information, so that build is not
  # compared). Clean tarballs of the release.
  unset DEB_BUILD_OPTIONS # the package builds run their tests
  local out=$scratch/packages version arch
  version=$(dpkg-parsechangelog -S Version) arch=$(dpkg --print-architecture)
  local dsc=$out/listpriorityqueue_$version.dsc
  local debs=("$out/listpriorityqueue_${version}_$arch.deb" "$out/liblistpriorityqueue-dev_${version}_$arch.deb")
  mkdir -p "$out/listpriorityqueue" "$scratch/packages ü/listpriorityqueue"
  tar -C "$out/listpriorityqueue" -xf "$HOME/sources.tar"
  tar -C "$scratch/packages ü/listpriorityqueue" -xf "$HOME/sources.tar"
  cmake -S "$out/listpriorityqueue" --preset dev >/dev/null
  step package run_lines_in "$out/listpriorityqueue" packages source-package installed-manual-page
  step package-elsewhere env -C "$scratch/packages ü/listpriorityqueue" dpkg-buildpackage -us -uc -b
  step apt-tarball mmdebstrap --variant=apt --mode=unshare "${apt_options[@]}" "$suite" "$scratch/apt.tar"
  step minbase-tarball mmdebstrap --variant=minbase --mode=unshare "${apt_options[@]}" "$suite" "$scratch/minbase.tar.gz"
  await

  tar -tf "$out/listpriorityqueue_$version.tar.xz" >"$scratch/source.list"
  ! grep /build/ "$scratch/source.list" || fail "a build tree in the source package"

  # The release's judges: the installed packages' tests in a clean testbed;
  # install, removal and purge; a clean-chroot build and an arm64 cross build
  # (without the tests, so without GoogleTest); reprotest with every variation
  # it can make here, the time always faked (user_group needs sudo and a
  # second user); lintian, with every tag shown; blhc on the build log,
  # immediate binding included.
  local sbuild=(sbuild --chroot-mode=unshare --chroot="$scratch/apt.tar" --dist="$suite" -j4
    --no-run-lintian --no-run-piuparts --no-run-autopkgtest --no-source-only-changes)
  mkdir "$scratch/native" "$scratch/arm64" "$scratch/reprotest"
  step autopkgtest autopkgtest -U "${debs[@]}" "$dsc" -- unshare --tarball "$scratch/apt.tar"
  step piuparts piuparts -d "$suite" --basetgz="$scratch/minbase.tar.gz" "${debs[@]}"
  step clean-build "${sbuild[@]}" --build-dir="$scratch/native" "$dsc"
  step cross-build "${sbuild[@]}" --build-dir="$scratch/arm64" --host=arm64 --profiles=cross,nocheck "$dsc"
  step reprotest env -C "$scratch/reprotest" reprotest --vary=-user_group,time.faketimes+=+373days "$dsc" -- null
  step lintian lintian --allow-root --pedantic --display-info --display-experimental \
    "$out/listpriorityqueue_${version}_$arch.changes" "$out/listpriorityqueue_${version}_source.changes"
  step blhc blhc --bindnow "$results/packages.log"
  step hardening /usr/bin/python3 "$checkout/tests/hardening/hardening_report.py" \
    "$checkout/.ci/matrix" "${debs[0]}"
  await

  # lintian shows the tags .ci/matrix names for this release, and no other.
  local shown named
  shown=$(sed -nE 's/^[EWIPX]: [^ ]+( source)?: ([^ ]+).*/\2/p' "$results/lintian.log" | sort -u)
  named=$(/usr/bin/python3 "$checkout/tests/support/ci_matrix.py" fields "$checkout/.ci/matrix" Lintian 2>&1) ||
    fail "$named"
  named=$(sort -u <<<"$named")
  [ "$shown" = "$named" ] ||
    fail "$(printf 'lintian shows other tags than .ci/matrix names for %s: mend its Lintian lines (< named, > shown):\n%s' \
      "$release" "$(diff <(echo "$named") <(echo "$shown") || true)")"
  for deb in "$out"/*.deb; do cmp "$deb" "$scratch/native/${deb##*/}"; done
  dpkg-deb -x "$scratch/arm64/listpriorityqueue_${version}_arm64.deb" "$scratch/arm64/unpacked"
  readelf -h "$scratch/arm64/unpacked/usr/bin/ListPriorityQueue" | grep -E 'Machine: +AArch64' ||
    fail "the cross-built program is not AArch64"
  # Both package builds ran the unit and end-to-end tests.
  local log
  for log in "$results/packages.log" "$scratch/native/listpriorityqueue_${version}_$arch.build"; do
    require_labels_run "$log"
  done
  require_every_line_run
  echo "== passed: $lane, all of it (${SECONDS} s)"
}

lib_init "$1" "$2"
SECONDS=0
packages
