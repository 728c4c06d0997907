#!/bin/sh
# Builds the Debian package of a build folder, unpacks it into a temporary root and checks it as
# an installed program: its files (programs, drawing module, desktop entry, metainfo, MIME types,
# icons, manual pages), the validators of the desktop files, and the installed tessara-cli
# computing and drawing a network of shared data from another folder.
#   scripts/check-package.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb was made"
echo "package: $(basename "$deb")"

dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on the Qt 6 widgets"
dpkg-deb -c "$deb" >"$work/contents"
for f in usr/bin/tessara usr/bin/tessara-cli usr/bin/kestrum usr/lib/.*tessara/tessara-cli-drawing.so \
         usr/share/applications/org.tessara.Tessara.desktop usr/share/metainfo/org.tessara.Tessara.metainfo.xml \
         usr/share/mime/packages/org.tessara.Tessara.xml \
         usr/share/icons/hicolor/scalable/apps/org.tessara.Tessara.svg \
         usr/share/icons/hicolor/48x48/apps/org.tessara.Tessara.png \
         usr/share/man/man1/tessara.1 usr/share/man/man1/tessara-cli.1 usr/share/man/man1/tessara-cli-mj.1 usr/share/man/man1/kestrum.1; do
  grep -q "\./$f\$" "$work/contents" || fail "the package lacks $f"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/org.tessara.Tessara.desktop" || fail "desktop entry invalid"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.tessara.Tessara.metainfo.xml" >/dev/null \
    || fail "metainfo invalid"
fi

# The installed command line, from another folder than the build's, on shared data.
mkdir -p "$work/run"
cp "$source_dir/../shared/data/real/woodmouse_cytb.rdf" "$work/run/w.rdf"
cd "$work/run"
"$root/usr/bin/tessara-cli" version | grep -q TESSARA || fail "installed tessara-cli does not run"
"$root/usr/bin/tessara-cli" mj w.rdf >/dev/null 2>&1 || fail "installed tessara-cli mj failed"
"$root/usr/bin/tessara-cli" draw w.out -o w.png >/dev/null 2>"$work/draw.log" || { cat "$work/draw.log" >&2; fail "installed tessara-cli draw failed"; }
[ -s w.png ] || fail "no picture was drawn"
echo "check-package: the installed package works"
