#!/usr/bin/env bash
# The version from git describe: every case a valid Debian version, in the order of the
# commits; a tarball takes its VERSION file, never the version of a clone it is unpacked in.
#   version_test.sh SOURCE-DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d /tmp/velkor2-version.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "version_test: $*" >&2; failures=$((failures + 1)); }
version_of() { cmake -D SOURCE="$1" -P "$source_dir/cmake/version.cmake" 2>"$work/stderr"; }
expect() {  # WHAT DIR EXPECTED
  local got
  got=$(version_of "$2") || { fail "$1: version.cmake failed: $(cat "$work/stderr")"; return; }
  [[ $got == "$3" ]] || fail "$1: got '$got', expected '$3'"
  dpkg --validate-version "$got" 2>/dev/null || fail "$1: '$got' is not a Debian version"
}

repo=$work/repo
mkdir -p "$repo/cmake"
cp "$source_dir/cmake/version.cmake" "$repo/cmake/"
printf 'project(Velkor2 VERSION 1.0.0 LANGUAGES C CXX)\n' >"$repo/CMakeLists.txt"
git() { command git -C "$repo" -c user.name=t -c user.email=t@example.org "$@"; }
commit() { git commit -q --allow-empty -m "$1"; git rev-parse --short HEAD; }
git init -q
git add -A
first=$(commit first)
expect "one commit, no tag" "$repo" "1.0.0~1.g$first"
second=$(commit second)
expect "two commits, no tag" "$repo" "1.0.0~2.g$second"
git tag v0.9-beta
expect "a tag not of the form vMAJOR.MINOR.PATCH" "$repo" "1.0.0~2.g$second"
tr -s ' \n' ' ' <"$work/stderr" | grep -q 'is not vMAJOR.MINOR.PATCH' ||
  fail "no warning about the tag v0.9-beta"
git tag -a -m release v1.0.0
expect "on the tag" "$repo" "1.0.0"
third=$(commit third)
expect "one commit after the tag" "$repo" "1.0.0+1.g$third"
for i in $(seq 2 12); do last=$(commit "commit $i"); done
expect "twelve commits after the tag" "$repo" "1.0.0+12.g$last"

# Each later commit has a later version.
previous=
for version in "1.0.0~1.g$first" "1.0.0~2.g$second" 1.0.0 "1.0.0+1.g$third" "1.0.0+12.g$last"; do
  [[ -z $previous ]] || dpkg --compare-versions "$previous" lt "$version" ||
    fail "$previous does not sort before $version"
  previous=$version
done

# A tarball unpacked inside the clone: its VERSION file, else the project's version.
tarball=$repo/build/velkor2-src
mkdir -p "$tarball/cmake"
cp "$repo/CMakeLists.txt" "$tarball/"
cp "$repo/cmake/version.cmake" "$tarball/cmake/"
expect "tarball without VERSION, inside a clone" "$tarball" "1.0.0"
echo "1.0.0+1.g$third" >"$tarball/VERSION"
expect "tarball with VERSION" "$tarball" "1.0.0+1.g$third"
echo "1.0.0-1" >"$tarball/VERSION"
if version_of "$tarball" >/dev/null; then
  fail "a VERSION of 1.0.0-1 was taken"
else
  tr -s ' \n' ' ' <"$work/stderr" | grep -q 'VERSION: "1.0.0-1" is not a version of ours' ||
    fail "no clear error for a bad VERSION: $(cat "$work/stderr")"
fi

((failures == 0)) || exit 1
echo "version_test: all cases pass"
