#!/usr/bin/env bash
# The release that scripts/release made in DIST, each file tried as its user would, against
# the example's page, tests/fixtures/example_page.html (which every build's example_page
# test makes):
# - SHA256SUMS checks every file, and a key made for the test signs it (scripts/sign-sums),
#   which gpg checks: the signature fits SHA256SUMS, and not a changed one;
# - the Debian package for amd64: the package test (lintian, installed, used, purged);
# - the Debian package for arm64: lintian passes it, and its brindle, unpacked, makes the
#   page under qemu;
# - the Linux archives: each holds brindle, its manual page (dated as NEWS dates the
#   version), the guide, the example, NEWS and the licence, with modes of their own whatever
#   the maker's umask, and its brindle makes the page in a root that holds nothing but it and the
#   example: no C library (x86_64 in a chroot; aarch64 under qemu, given that root for its
#   libraries);
# - the Windows zip: unpacked, brindle.exe (under wine) converts the example beside it into
#   the same page; its text files, NEWS.txt and LICENSE.txt among them, have CR LF line ends;
# - the page, opened from disk and served, converts the example and saves the same page
#   (the browser test's check);
# - the npm package, installed with npm into a scratch prefix: its `brindle` makes the page,
#   and NEWS is in it;
# - the source archive, unpacked, builds with README's first command, which makes the page,
#   and README's second command's release stage says in one line why it makes no release.
#   tests/release_test.sh DIST
set -euo pipefail
dist=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$source_dir/scripts/builds.sh"
version=$(project_version "$source_dir")
version_date=$(sed -n "s/^Brindle $version, //p" "$source_dir/NEWS")
example=$source_dir/examples/links.txt
expected=$source_dir/tests/fixtures/example_page.html

same_page() {  # same_page PAGE WHAT
    cmp "$1" "$expected" || { echo "$2 made another page"; exit 1; }
    echo "$2 makes the example's page"
}

echo "-- SHA256SUMS"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
echo "every file matches SHA256SUMS: $(cd "$dist" && sed 's/.*  //' SHA256SUMS | tr '\n' ' ')"
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'Brindle release test <release@test.invalid>' \
    default sign never 2>/dev/null
mkdir "$scratch/signed" && cp "$dist/SHA256SUMS" "$scratch/signed/"
BRINDLE_SIGNING_KEY=release@test.invalid "$source_dir/scripts/sign-sums" "$scratch/signed"
gpg --batch --quiet --verify "$scratch/signed/SHA256SUMS.asc" "$scratch/signed/SHA256SUMS" 2>/dev/null
echo "changed" >> "$scratch/signed/SHA256SUMS"
if gpg --batch --quiet --verify "$scratch/signed/SHA256SUMS.asc" "$scratch/signed/SHA256SUMS" \
    2>/dev/null; then
    echo "the signature fits a changed SHA256SUMS"
    exit 1
fi
echo "a key made for the test signs SHA256SUMS; gpg takes the signature, and refuses it for a changed file"

echo "-- brindle_$version-1_amd64.deb"
"$source_dir/tests/package_test.sh" "$dist/brindle_$version-1_amd64.deb"

echo "-- brindle_$version-1_arm64.deb"
arm_deb=$dist/brindle_$version-1_arm64.deb
# Debian: "This warning can be ignored if the package is not intended for Debian."
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$arm_deb"
dpkg-deb -x "$arm_deb" "$scratch/arm64-deb"
(cd "$scratch/arm64-deb" && qemu-aarch64 usr/bin/brindle usr/share/doc/brindle/links.txt links \
    >/dev/null 2>&1)
same_page "$scratch/arm64-deb/links.html" "The arm64 package's brindle, under qemu,"

for machine in x86_64 aarch64; do
    name=brindle-$version-linux-$machine
    echo "-- $name.tar.gz"
    tar -xzf "$dist/$name.tar.gz" -C "$scratch"
    held=$(cd "$scratch/$name" && ls | tr '\n' ' ')
    [[ $held == "LICENSE NEWS brindle brindle.1 links.txt readme.txt " ]] ||
        { echo "$name.tar.gz holds $held"; exit 1; }
    # Modes of their own, whatever the maker's umask: the program and the folder
    # rwxr-xr-x, the rest rw-r--r--.
    odd=$(tar -tvzf "$dist/$name.tar.gz" | awk '{ want = "-rw-r--r--" }
        $6 ~ /\/brindle$/ { want = "-rwxr-xr-x" } $6 ~ /\/$/ { want = "drwxr-xr-x" }
        $1 != want')
    [[ -z $odd ]] || { echo "$name.tar.gz holds files of other modes:"; echo "$odd"; exit 1; }
    # The manual page's date is the version's, as NEWS gives it.
    grep -qx "\.TH BRINDLE 1 $version_date \"Brindle $version\" \"User Commands\"" \
        "$scratch/$name/brindle.1" || { echo "$name's manual page has another date"; exit 1; }
    root=$scratch/root-$machine
    mkdir "$root" && cp "$scratch/$name/brindle" "$scratch/$name/links.txt" "$root/"
    if [[ $machine == x86_64 ]]; then
        # The root, as root, or an ordinary user's own in a namespace of theirs.
        enter=(chroot "$root")
        [[ $(id -u) == 0 ]] || enter=(unshare --map-root-user chroot "$root")
        (cd "$root" && "${enter[@]}" /brindle links.txt links >/dev/null 2>&1)
    else
        (cd "$root" && qemu-aarch64 -L "$root" "$root/brindle" links.txt links >/dev/null 2>&1)
    fi
    same_page "$root/links.html" "$name's brindle, in a root of its own,"
done

echo "-- brindle-$version-win64.zip"
python3 -m zipfile -e "$dist/brindle-$version-win64.zip" "$scratch/windows"
windows=$scratch/windows/brindle-$version-win64
(cd "$windows" && WINEDEBUG=-all wine brindle.exe links.txt links >/dev/null 2>&1)
same_page "$windows/links.html" "brindle.exe, run under wine on the example in the zip,"
for text in readme.txt links.txt NEWS.txt LICENSE.txt; do
    [[ -f $windows/$text ]] || { echo "the zip holds no $text"; exit 1; }
    if grep -q $'[^\r]$' "$windows/$text"; then
        echo "$text in the zip has lines without CR LF"
        exit 1
    fi
done
echo "readme.txt, links.txt, NEWS.txt and LICENSE.txt are there, with CR LF line ends"

echo "-- brindle-$version.html"
# The native program the browser test compares the page's with: the Linux archive's, which
# makes the example's page (above).
native=$scratch/brindle-$version-linux-x86_64/brindle
node --test-name-pattern='saves the example as the native program writes it|made no request' \
    "$source_dir/tests/web/browser_test.mjs" "$dist/brindle-$version.html" "$native" \
    "$example" "$source_dir/tests/fixtures/utf8_links.txt" > "$scratch/page.log" ||
    { cat "$scratch/page.log"; exit 1; }
grep -E '^# (pass|fail|skipped)' "$scratch/page.log" | tr '\n' ' '
echo "(the page, opened from disk and served, saves the native program's page)"

echo "-- brindle-$version.tgz"
npm install --global --prefix "$scratch/npm" "$dist/brindle-$version.tgz" \
    --offline --no-audit --no-fund --silent
mkdir "$scratch/node" && (cd "$scratch/node" && "$scratch/npm/bin/brindle" "$example" links 2>/dev/null)
same_page "$scratch/node/links.html" "brindle, installed by npm,"
[[ -f $scratch/npm/lib/node_modules/brindle/NEWS ]] || { echo "the npm package holds no NEWS"; exit 1; }

echo "-- brindle-$version.tar.gz"
tar -xzf "$dist/brindle-$version.tar.gz" -C "$scratch"
(cd "$scratch/brindle-$version" && scripts/example > "$scratch/example.log" 2>&1) ||
    { cat "$scratch/example.log"; exit 1; }
same_page "$scratch/brindle-$version/build/links.html" "The source archive, built with scripts/example,"
(cd "$scratch/brindle-$version" && scripts/test release > "$scratch/test.log" 2>&1) ||
    { cat "$scratch/test.log"; exit 1; }
grep -x "skipped: .*" "$scratch/test.log" ||
    { cat "$scratch/test.log"; echo "scripts/test's release stage said no skip"; exit 1; }
echo "(scripts/test's release stage, in the source archive)"
