#!/usr/bin/env bash
# Builds the release of the commit checked out into dist/:
#   velkor2-VERSION.tar.gz      the source (git archive), with its version in VERSION
#   velkor2_VERSION_amd64.deb   the program as scripts/play.sh builds it, packaged by CPack
#   velkor2-records_VERSION_amd64.deb  the records service, from the same build, with the web
#                               build when the source has one
#   Velkor2-VERSION-win32.zip   Velkor2.exe, README.txt and LICENSE.txt
#   velkor2-VERSION-web.tar.gz  the static web folder with README.md and LICENSE, when the source
#                               has the web build
#   SHA256SUMS
# Everything is built from the source tarball, so what is not committed is not in the release.
# The version comes from git describe (cmake/version.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

scripts/install-packages.sh scripts/play-packages.txt scripts/release-packages.txt \
  scripts/records-packages.txt
top=$(git rev-parse --show-toplevel 2>/dev/null) && [[ $(realpath "$top") == "$(realpath .)" ]] ||
  { echo "release: $PWD is not a git clone; the release is made from one" >&2; exit 1; }
version=$(cmake -D SOURCE="$PWD" -P cmake/version.cmake)
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
  echo "release: uncommitted changes are left out of $version" >&2
# Dates inside the packages are the commit's, so the same commit gives the same files.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
echo "release: velkor2 $version"

work=build/release
rm -rf "$work" dist
mkdir -p "$work" dist
dist=$(realpath dist)

name=velkor2-$version
echo "$version" >"$work/VERSION"
git archive --format=tar.gz --prefix="$name/" --add-file="$work/VERSION" -o "$dist/$name.tar.gz" \
  HEAD
tar -xzf "$dist/$name.tar.gz" -C "$work"
src=$(realpath "$work/$name")
work=$(realpath "$work")

# --- the Debian package, with Debian's hardening flags
(
  cd "$src"
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    scripts/play-build.sh "$work/linux" -DVELKOR2_INSTALL_BINDIR=games
)
(cd "$work/linux" && cpack -G DEB >/dev/null)
cp "$work/linux/package/velkor2_${version}_amd64.deb" "$dist/"
cmake --build "$work/linux" --target velkor2-records -j"$(nproc)" >/dev/null

# --- the Windows zip
cmake -S "$src" -B "$work/win" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.toolchain.cmake" \
  >/dev/null
cmake --build "$work/win" -j"$(nproc)" >/dev/null
zip_dir=$work/zip
mkdir -p "$zip_dir"
i686-w64-mingw32-strip -o "$zip_dir/Velkor2.exe" "$work/win/Velkor2.exe"
# Notepad reads either line ending today, older ones only CRLF.
sed "s/@VERSION@/$version/; s/\$/\r/" "$src/packaging/README-windows.txt" >"$zip_dir/README.txt"
sed 's/$/\r/' "$src/LICENSE" >"$zip_dir/LICENSE.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$zip_dir"/*
(cd "$zip_dir" && zip -q -X "$dist/Velkor2-$version-win32.zip" Velkor2.exe README.txt LICENSE.txt)

# --- the web folder, when the source has the web build
if [[ -f $src/web/CMakeLists.txt ]]; then
  # As the test command builds and tests it. emcmake's own emulator adds a flag that Debian's
  # node rejects; emscripten's optimiser finds its acorn among Debian's node modules.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S "$src" -B "$work/web" -DCMAKE_BUILD_TYPE=Release -DVELKOR2_TESTS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >/dev/null
  cmake --build "$work/web" --target velkor2_web -j"$(nproc)" >/dev/null
  [[ -f $work/web/dist/index.html ]] ||
    { echo "release: the web build made no dist/index.html" >&2; exit 1; }
  # The licence asks for its notice in every copy.
  cp "$src/README.md" "$src/LICENSE" "$work/web/dist/"
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=u+rwX,go+rX,go-w \
    --transform="s|^dist|velkor2-$version-web|" -C "$work/web" -cf - dist |
    gzip -9n >"$dist/velkor2-$version-web.tar.gz"
  records_web=$work/web/dist
else
  echo "release: this source has no web build (web/CMakeLists.txt); no web tarball"
fi
bash "$src/packaging/records/build_deb.sh" "$work/linux" "$dist" ${records_web:+"$records_web"} \
  >/dev/null

(cd "$dist" && sha256sum -- * >"$work/SHA256SUMS" && mv "$work/SHA256SUMS" .)
echo "release: built in $((SECONDS - started)) s:"
(cd "$dist" && ls -l --time-style=+ -- * | awk '{ printf "  %9d  %s\n", $5, $NF }')
