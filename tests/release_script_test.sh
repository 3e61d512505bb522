#!/usr/bin/env bash
# scripts/release, run as a releaser runs it, in a clone of this checkout holding this
# tree's scripts, with stand-ins for the tools that build (cmake, emcmake, npm, gpg, dpkg)
# that make small files of the release's names at once, and that fail, or stop the whole
# run as Ctrl-C stops it, at a step a row names. A whole release takes minutes; this shows
# in seconds what the script does around its builds: that dist/ holds the release whole,
# or is as it was, and that the user's files are never touched.
#   tests/release_script_test.sh     (exits 77 where the source is no git checkout)
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
if [[ $(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) != "$source_dir" ]]; then
    echo "$source_dir is no git checkout, of which alone a release is made"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# The stand-ins. STAND_IN_STOP names the step where one stops the run, as "cmake --build
# build-release/arm64"; STAND_IN_HOW says how: "fail", or "interrupt", which sends SIGINT to
# the run's process group, as Ctrl-C at a terminal does.
tools=$scratch/tools
mkdir "$tools"
cat > "$tools/stand_in" <<'STAND_IN'
#!/usr/bin/env bash
set -euo pipefail
tool=$(basename "$0")
step="$tool $*"
stop_where_asked() {
    [[ -n ${STAND_IN_STOP:-} && $step == "$STAND_IN_STOP"* ]] || return 0
    if [[ $STAND_IN_HOW == fail ]]; then echo "$tool: failed, as asked" >&2; exit 1; fi
    kill -INT 0
    sleep 5
}
arg() {  # arg FLAG ARGS...: the value after FLAG
    local flag=$1; shift
    while (($#)); do [[ $1 == "$flag" ]] && { echo "$2"; return; }; shift; done
}
# gpg makes its output empty before it asks for the passphrase.
[[ $tool == gpg ]] && : > "$(arg --output "$@")"
stop_where_asked
case $tool in
    dpkg) exit 0 ;;
    emcmake) exec "$@" ;;
    gpg) echo "signed" > "$(arg --output "$@")" ;;
    npm) destination=$(arg --pack-destination "$@"); echo tgz > "$destination/brindle-1.1.0.tgz" ;;
    cmake)
        if [[ $1 == --build ]]; then
            folder=$2 version=$(cat "$2/version") machine=$(basename "$2")
            shift 2
            for target in $(sed -n 's/.*--target //p' <<<"$*"); do
                case $target:$machine in
                    package:linux) echo deb > "$folder/brindle_$version-1_amd64.deb" ;;
                    package:arm64) echo deb > "$folder/brindle_$version-1_arm64.deb" ;;
                    package:windows) echo zip > "$folder/brindle-$version-win64.zip" ;;
                    linux_archive:linux | linux_archive:arm64)
                        [[ $machine == linux ]] && processor=x86_64 || processor=aarch64
                        mkdir -p "$folder/brindle-$version-linux-$processor"
                        echo program > "$folder/brindle-$version-linux-$processor/brindle" ;;
                    all:web) mkdir -p "$folder/web" "$folder/npm"; echo page > "$folder/web/index.html" ;;
                esac
            done
        else
            folder=$(arg -B "$@") source=$(arg -S "$@")
            mkdir -p "$folder"
            sed -n 's/^project(brindle VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt" > "$folder/version"
            email=$(sed -n 's/^-DBRINDLE_MAKER_EMAIL=//p' <<<"$(printf '%s\n' "$@")")
            home=$(sed -n 's/^-DBRINDLE_HOMEPAGE=//p' <<<"$(printf '%s\n' "$@")")
            printf 'BRINDLE_MAKER_EMAIL:STRING=%s\nBRINDLE_HOMEPAGE:STRING=%s\n' \
                "${email:-brindle@example.org}" "${home:-https://brindle.example.org/}" \
                > "$folder/CMakeCache.txt"
        fi ;;
esac
STAND_IN
chmod +x "$tools/stand_in"
for tool in cmake emcmake npm gpg dpkg; do ln -s stand_in "$tools/$tool"; done

# A checkout whose last commit holds this tree's release scripts.
checkout=$scratch/checkout
git clone -q "$source_dir" "$checkout"
cp "$source_dir"/scripts/{release,sign-sums,packages.sh,builds.sh} "$checkout/scripts/"
git -C "$checkout" -c user.name=test -c user.email=test@test.invalid commit -qam "this tree's scripts" ||
    true

# release [ENVIRONMENT...] -- [OPTIONS...]: scripts/release in the checkout, signing with a
# key of the stand-in's, in a process group of its own, with the stand-ins; sets status and
# said.
release() {
    local environment=()
    while [[ $1 != -- ]]; do environment+=("$1"); shift; done
    shift
    status=0
    said=$(cd "$checkout" && env PATH="$tools:$PATH" BRINDLE_SIGNING_KEY=release@test.invalid \
        "${environment[@]}" setsid --wait scripts/release "$@" 2>&1) || status=$?
}

# What a folder holds, each file's name and bytes, for comparing before and after.
contents() {
    (cd "$1" 2>/dev/null && for name in $(ls -A); do echo "$name $(sha256sum < "$name")"; done)
}

# check WHAT TEST...: the test, a command; where it fails, what the run said.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what (status $status); the run said:"
        sed 's/^/    /' <<<"$said"
        failures=$((failures + 1))
    fi
}

whole_release() {
    [[ $status == 0 && $(ls "$checkout/dist" | wc -l) == 10 ]] &&
        (cd "$checkout/dist" && sha256sum --quiet -c SHA256SUMS)
}
warned_first() {
    [[ $(head -n 1 <<<"$said") == *"are examples'" ]] && grep -q '^== Debian' <<<"$said"
}
not_warned() {
    [[ $status == 0 ]] && ! grep -q "examples'" <<<"$said"
}
as_it_was() {  # as_it_was STATUS LAST_LINE
    [[ $status == "$1" && $(contents "$checkout/dist") == "$earlier" &&
       $(tail -n 1 <<<"$said") == "$2" ]]
}
unsigned() {
    [[ $status != 0 && $(ls -A "$scratch/signed") == SHA256SUMS ]]
}
refused_and_kept() {  # refused_and_kept NAME
    [[ $status == 1 && $(cat "$checkout/$1") == "the user's own" ]] &&
        grep -q "^$1 is no folder" <<<"$said"
}

# A whole release, as the earlier release of the rows below.
release --
check "a whole release: every file in dist/, and SHA256SUMS checks them" whole_release
check "the warning on the example addresses comes first, before any build" warned_first
earlier=$(contents "$checkout/dist")
release -- -DBRINDLE_MAKER_EMAIL=maker@brindle.dev -DBRINDLE_HOMEPAGE=https://brindle.dev/
check "no warning where the maker's addresses are the maker's own" not_warned
release --

# Rows: the step where the run stops, how, its status, and the line it ends with.
while IFS='|' read -r step how expected_status last_line; do
    release STAND_IN_STOP="$step" STAND_IN_HOW="$how" --
    check "stopped ($how) at $step: dist/ as it was, and said so" \
        as_it_was "$expected_status" "$last_line"
done <<'ROWS'
cmake -S|interrupt|130|The release was interrupted: dist/ is as it was.
cmake --build build-release/arm64|interrupt|130|The release was interrupted: dist/ is as it was.
cmake --build build-release/windows|fail|1|The release failed: dist/ is as it was.
npm pack|fail|1|The release failed: dist/ is as it was.
gpg|interrupt|130|The release was interrupted: dist/ is as it was.
ROWS

# An interrupted signing, on its own: no signature unless gpg made one whole.
mkdir "$scratch/signed" && echo sums > "$scratch/signed/SHA256SUMS"
status=0
said=$(env PATH="$tools:$PATH" BRINDLE_SIGNING_KEY=release@test.invalid STAND_IN_STOP=gpg \
    STAND_IN_HOW=interrupt setsid --wait "$checkout/scripts/sign-sums" "$scratch/signed" 2>&1) ||
    status=$?
check "an interrupted signing leaves no SHA256SUMS.asc" unsigned

# The user's own files where the release would make its folders: never removed.
for folder in dist build-release; do
    rm -rf "${checkout:?}/dist" "$checkout/build-release"
    echo "the user's own" > "$checkout/$folder"
    release --
    check "a file of the user's named $folder: refused, named, and kept" refused_and_kept "$folder"
    rm -rf "${checkout:?}/$folder"
done

((failures == 0)) || { echo "$failures of the checks failed"; exit 1; }
