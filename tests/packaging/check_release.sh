#!/usr/bin/env bash
# Builds the release with scripts/release.sh and checks what it made, in a scratch folder:
# lintian passes the .deb; the .deb holds every file and its program plays a replay to the
# expected trace; the records service's .deb passes lintian and holds the web build; the zip's
# exe is PE32 with the same version and plays under Wine; the web tarball holds the page when
# there is a web build; the source tarball builds and passes the headless tests; SHA256SUMS
# covers all of them.
#   check_release.sh TEST-BUILD-DIR   (the ordinary build, for the Wine session's frame_match)
set -euo pipefail
cd "$(dirname "$0")/../.."
frame_match=$(realpath "$1")/tests/windows/frame_match
for tool in lintian desktop-file-validate appstreamcli unzip file; do
  command -v "$tool" >/dev/null || { echo "check_release: $tool is not installed" >&2; exit 1; }
done
[[ -x $frame_match ]] || { echo "check_release: no $frame_match; build $1 first" >&2; exit 1; }
started=$SECONDS
work=$(mktemp -d /tmp/velkor2-release.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "check_release: FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "[$((SECONDS - started))s] check_release: $*"; }

bash scripts/release.sh >"$work/release.log" 2>&1 ||
  { tail -n 30 "$work/release.log" >&2; echo "check_release: release.sh failed" >&2; exit 1; }
version=$(sed -n 's/^release: velkor2 //p' "$work/release.log")
seconds=$(sed -n 's/^release: built in \([0-9]*\) s:$/\1/p' "$work/release.log")
step "released $version in $seconds s"
dist=$PWD/dist
deb=$dist/velkor2_${version}_amd64.deb
zip=$dist/Velkor2-$version-win32.zip
source=$dist/velkor2-$version.tar.gz
records_deb=$dist/velkor2-records_${version}_amd64.deb
for file in "$deb" "$records_deb" "$zip" "$source" "$dist/SHA256SUMS"; do
  [[ -s $file ]] || { echo "check_release: $file was not made" >&2; exit 1; }
  echo "  $(stat -c %s "$file") bytes  ${file#"$PWD/"}"
done

# --- the web folder, when the source has the web build
web=$dist/velkor2-$version-web.tar.gz
if [[ -f web/CMakeLists.txt ]]; then
  listing=$(tar -tzf "$web" 2>/dev/null) || fail "no web tarball, though there is a web build"
  for file in index.html velkor2.js velkor2.wasm README.md LICENSE; do
    grep -qx "velkor2-$version-web/$file" <<<"$listing" || fail "the web tarball has no $file"
  done
  echo "  $(stat -c %s "$web" 2>/dev/null) bytes  ${web#"$PWD/"}"
else
  [[ ! -e $web ]] || fail "a web tarball without a web build"
fi

# --- the checksums cover every package, and hold
listed=$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && ls | grep -vx SHA256SUMS | sort)
[[ $listed == "$present" ]] || fail "SHA256SUMS lists '$listed', dist/ holds '$present'"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# --- the Debian package
step "lintian"
lintian_status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/  /' || true
((lintian_status == 0)) || fail "lintian finds errors or warnings"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
dpkg-deb -f "$deb" Depends | grep -q libgtk-3-0 || fail "no computed dependency on GTK 3"
dpkg-deb -f "$deb" Depends | grep -q libsdl2-2.0-0 || fail "no dependency on SDL 2, which the gamepads load"
root=$work/deb
dpkg-deb -x "$deb" "$root"
for file in usr/games/velkor2 usr/libexec/velkor2/velkor2-window \
  usr/libexec/velkor2/velkor2-video usr/share/applications/velkor2.desktop \
  usr/share/man/man6/velkor2.6.gz \
  usr/share/metainfo/org.velkor2.velkor2.metainfo.xml usr/share/doc/velkor2/copyright \
  usr/share/doc/velkor2/changelog.gz $(printf 'usr/share/icons/hicolor/%sx%s/apps/velkor2.png ' \
  16 16 22 22 24 24 32 32 48 48 64 64 128 128 256 256); do
  [[ -s $root/$file ]] || fail "the package has no $file"
done
desktop-file-validate "$root/usr/share/applications/velkor2.desktop" || fail "bad desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velkor2.velkor2.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || fail "bad metainfo: $(cat "$work/appstream.log")"
game=$root/usr/games/velkor2
[[ $("$game" --version) == "velkor2 $version" ]] || fail "the packaged program is not $version"
for replay in tests/game/examples/*.replay; do
  "$game" --headless --replay "$replay" --trace "$work/trace.jsonl" ||
    fail "the packaged program cannot play $replay"
  cmp -s "$work/trace.jsonl" "${replay%.replay}.trace.jsonl" ||
    fail "the packaged program's trace of $replay differs"
done
"$game" --headless --replay tests/game/examples/start-and-climb.replay --video "$work/run.gif" &&
  [[ -s $work/run.gif ]] || fail "the packaged program does not hand --video over to its helper"
step "the .deb holds every file; its program plays the examples to their traces"

# --- the records service's package: its own test (records_deb_test.sh) checks its files and
# that its service serves the web build it holds; here, the release's web build is in it
step "lintian of the records service's package"
lintian_status=0
lintian --fail-on error,warning --display-info "$records_deb" >"$work/lintian-records.log" 2>&1 ||
  lintian_status=$?
grep -v '^running with root privileges' "$work/lintian-records.log" | sed 's/^/  /' || true
((lintian_status == 0)) || fail "lintian finds errors or warnings in the records package"
records_root=$work/records-deb
dpkg-deb -x "$records_deb" "$records_root"
if [[ -f web/CMakeLists.txt ]]; then
  for file in index.html velkor2.js velkor2.wasm; do
    [[ -s $records_root/usr/share/velkor2-records/web/$file ]] ||
      fail "the records package has no web/$file"
  done
fi
step "the records package passes lintian and holds the web build"

# --- the Windows zip
unzip -q "$zip" -d "$work/zip"
(cd "$work/zip" && ls | sort | tr '\n' ' ') | grep -qx 'LICENSE.txt README.txt Velkor2.exe ' ||
  fail "the zip holds $(cd "$work/zip" && ls | tr '\n' ' ')not Velkor2.exe, README.txt, LICENSE.txt"
exe=$work/zip/Velkor2.exe
file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' ||
  fail "Velkor2.exe is $(file -b "$exe")"
strings -el "$exe" | grep -Fqx "$version" || fail "Velkor2.exe's version resource is not $version"
grep -q "MIT License" "$work/zip/LICENSE.txt" || fail "LICENSE.txt is not the licence"
step "Wine session of the zip's exe against the packaged program"
bash tests/windows/wine_session.sh "$exe" "$game" "$frame_match" "$PWD/build/release-wine-failure" \
  >"$work/wine.log" 2>&1 || fail "the zip's exe under Wine: $(tail -n 3 "$work/wine.log")"

# --- the source tarball, built without git, headless only. Wine is checked on the zip above;
# the minute of encoding every frame in every video format stays with the ordinary suite.
step "building the source tarball's headless tests"
tar -xzf "$source" -C "$work"
tree=$work/velkor2-$version
[[ ! -e $tree/.git ]] || fail "the source tarball holds .git"
(
  cmake -S "$tree" -B "$tree/build" -DVELKOR2_DESKTOP=OFF -DVELKOR2_BENCH=OFF &&
    cmake --build "$tree/build" -j"$(nproc)" &&
    ctest --test-dir "$tree/build" -j"$(nproc)" --output-on-failure \
      -E '^(windows\.|ExeLayout\.|Formats/VideoFramesTest\.)'
) >"$work/source.log" 2>&1 || fail "the source tarball: $(tail -n 20 "$work/source.log")"
grep -E '^[0-9]+% tests passed' "$work/source.log" | sed 's/^/  /'
[[ $("$tree/build/velkor2" --version 2>/dev/null) == "velkor2 $version" ]] ||
  fail "the tarball's program is not $version"

step "done"
if ((failures > 0)); then
  echo "check_release: $failures failed" >&2
  exit 1
fi
echo "check_release: the release $version passes"
