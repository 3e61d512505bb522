#!/usr/bin/env bash
# The Debian package given: lintian passes it; installed, an ordinary user converts the
# example with it into the example's page (tests/fixtures/example_page.html); man finds its
# manual page; and purged, it leaves no file behind. Installing needs root.
#   tests/package_test.sh DEB
set -euo pipefail
deb=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "$(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"

# Debian: "This warning can be ignored if the package is not intended for Debian." It asks
# the first upload to close Debian's bug that announced the package, which only an upload
# to Debian has.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb"
echo "lintian: no errors, no warnings"

if [[ $(id -u) != 0 ]]; then
    echo "skipped installing the package: that needs root"
    exit 0
fi
dpkg -s brindle >/dev/null 2>&1 && apt-get purge -y -qq brindle >/dev/null  # an earlier run's
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null

# As an ordinary user, in a folder of theirs, with the installed example.
mkdir "$scratch/user"
chown 65534:65534 "$scratch/user"
chmod 755 "$scratch"
(cd "$scratch/user" && setpriv --reuid=65534 --regid=65534 --clear-groups \
    /usr/bin/brindle /usr/share/doc/brindle/links.txt links 2>/dev/null)
cmp "$scratch/user/links.html" "$source_dir/tests/fixtures/example_page.html"
echo "the installed brindle, run by an ordinary user, makes the example's page"

[[ $(man -w brindle) == /usr/share/man/man1/brindle.1.gz ]] || { echo "man finds no page"; exit 1; }
zgrep -q '^\.I /usr/share/doc/brindle/links.txt$' /usr/share/man/man1/brindle.1.gz ||
    { echo "the manual page does not name the installed example"; exit 1; }
echo "man -w brindle: $(man -w brindle)"

mapfile -t installed < <(dpkg -L brindle)
apt-get purge -y -qq brindle >/dev/null
left=()
for path in "${installed[@]}"; do
    # Folders that other packages share stay; those of brindle's own must go too.
    [[ -d $path && $path != /usr/share/doc/brindle ]] && continue
    [[ -e $path ]] && left+=("$path")
done
[[ ${#left[@]} == 0 ]] || { echo "left after purging: ${left[*]}"; exit 1; }
echo "purged: nothing of the package is left"
