#!/usr/bin/env bash
# The release that scripts/release made in DIST, each file tried as its user would, against
# the page that BUILD's brindle, the native program, makes of the example:
# - SHA256SUMS checks every file;
# - the Debian package: the package test (lintian, installed, used, purged);
# - the Windows zip: unpacked, brindle.exe (under wine) converts the example beside it into
#   the same page; readme.txt has CR LF line ends, and the licence is there;
# - the page, opened from disk and served, converts the example and saves the same page
#   (the browser test's check);
# - the npm package, installed with npm into a scratch prefix: its `brindle` makes the page;
# - the source archive, unpacked, builds with README's first command, which makes the page.
#   tests/release_test.sh DIST BUILD
set -euo pipefail
dist=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^project(brindle VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
example=$source_dir/examples/links.txt
(cd "$scratch" && "$build/brindle" "$example" expected 2>/dev/null)
expected=$scratch/expected.html

same_page() {  # same_page PAGE WHAT
    cmp "$1" "$expected" || { echo "$2 made another page"; exit 1; }
    echo "$2 makes the native program's page"
}

echo "-- SHA256SUMS"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
echo "every file matches SHA256SUMS: $(cd "$dist" && sed 's/.*  //' SHA256SUMS | tr '\n' ' ')"

echo "-- brindle_$version-1_amd64.deb"
"$source_dir/tests/package_test.sh" "$dist/brindle_$version-1_amd64.deb" "$build/brindle"

echo "-- brindle-$version-win64.zip"
python3 -m zipfile -e "$dist/brindle-$version-win64.zip" "$scratch/windows"
windows=$scratch/windows/brindle-$version-win64
(cd "$windows" && WINEDEBUG=-all wine brindle.exe links.txt links >/dev/null 2>&1)
same_page "$windows/links.html" "brindle.exe, run under wine on the example in the zip,"
[[ -f $windows/LICENSE ]] || { echo "the zip holds no LICENSE"; exit 1; }
if grep -q $'[^\r]$' "$windows/readme.txt"; then
    echo "readme.txt has lines without CR LF"
    exit 1
fi
echo "readme.txt has CR LF line ends; LICENSE is there"

echo "-- brindle-$version.html"
node --test-name-pattern='saves the example as the native program writes it|made no request' \
    "$source_dir/tests/web/browser_test.mjs" "$dist/brindle-$version.html" "$build/brindle" \
    "$example" "$source_dir/tests/fixtures/utf8_links.txt" > "$scratch/page.log" ||
    { cat "$scratch/page.log"; exit 1; }
grep -E '^# (pass|fail|skipped)' "$scratch/page.log" | tr '\n' ' '
echo "(the page, opened from disk and served, saves the native program's page)"

echo "-- brindle-$version.tgz"
npm install --global --prefix "$scratch/npm" "$dist/brindle-$version.tgz" \
    --offline --no-audit --no-fund --silent
mkdir "$scratch/node" && (cd "$scratch/node" && "$scratch/npm/bin/brindle" "$example" links 2>/dev/null)
same_page "$scratch/node/links.html" "brindle, installed by npm,"

echo "-- brindle-$version.tar.gz"
tar -xzf "$dist/brindle-$version.tar.gz" -C "$scratch"
(cd "$scratch/brindle-$version" && scripts/example > "$scratch/example.log" 2>&1) ||
    { cat "$scratch/example.log"; exit 1; }
same_page "$scratch/brindle-$version/build/links.html" "The source archive, built with scripts/example,"
