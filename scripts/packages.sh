# The Debian packages that Brindle's commands need, and how they are installed where they
# are missing: quietly, as root or through sudo. Where neither can be had, the command stops
# at once with the one command that would install them. Sourced by scripts/example,
# scripts/test and scripts/release.
#
# README's commands are tried on Debian 12 and Debian 13, whose packages differ in
# version, and each difference is met where it shows:
# - clang 14 and 19: its sanitizers' runtime is a package named after its version
#   (clang_runtime_package, below);
# - Emscripten 3.1.6 and 3.1.69: the web build's glue leans on Emscripten's insides,
#   whose terms it checks as each program starts (web/terms.js); under 3.1.69 a path comes
#   to the file system made whole from the working folder (web/worker.js), and a program
#   that ends on a thread of Node's closes the process's standard streams unless the
#   command starts and ends it itself (web/node_command.js);
# - wine 8 and 10: wine 8 takes any file whose name begins with a dot for hidden, as
#   Windows does not and wine 10 no longer does; the page's file goes by its attribute
#   alone (src/system/page_file_windows.cpp);
# - g++ 12 and 14, Node.js 18 and 20, qemu 7.2 and 10, and the browsers (Debian
#   updates Chromium and Firefox ESR in both) ask for nothing of their own.

# What building the program and converting the example need.
build_packages=(cmake make g++)

# What every test needs besides, by stage: GoogleTest; clang with its sanitizers' runtime
# (named after clang's version); groff and man-db for the manual page; python3; strace,
# which makes the page's close fail; dosfstools and fusefat, which mount a FAT file system;
# dpkg-dev and lintian for the Debian package; Chromium for the page; Node.js and npm for
# the browser test and the npm package.
test_packages=(libgtest-dev clang groff-base man-db python3 strace dosfstools fusefat dpkg-dev
               lintian chromium nodejs npm)
# Installed without what they merely recommend: the Windows build's cross-compiler and wine,
# which runs what it builds; the cross-compiler for Linux on 64-bit ARM and qemu, which runs
# what it builds; Debian's Emscripten and the parser its tools need; Firefox, the page's
# second browser.
lean_test_packages=(g++-mingw-w64-x86-64-posix wine g++-aarch64-linux-gnu qemu-user emscripten
                    node-acorn firefox-esr)

# The package of the sanitizers' runtime for the clang installed, which bears its version.
clang_runtime_package() {
    command -v clang >/dev/null && echo "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
}

# The packages named that are not installed; commands (node, npm) count as there when the
# system has them from elsewhere.
missing_packages() {
    local package
    for package in "$@"; do
        case $package in
            nodejs) command -v node >/dev/null && continue ;;
            npm) command -v npm >/dev/null && continue ;;
        esac
        dpkg -s "$package" >/dev/null 2>&1 || echo "$package"
    done
}

# Installs the packages named that are missing; with --lean, without what they recommend.
install_missing() {
    local options=()
    (($#)) || return 0
    if [[ $1 == --lean ]]; then
        options=(--no-install-recommends)
        shift
    fi
    [[ -n ${1:-} ]] || return 0
    if ! command -v dpkg >/dev/null || ! command -v apt-get >/dev/null; then
        echo "Not a Debian system: make sure these are installed: $*"
        return 0
    fi
    local missing
    mapfile -t missing < <(missing_packages "$@")
    ((${#missing[@]})) || return 0
    local as_root=()
    if [[ $(id -u) != 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "Brindle needs ${missing[*]}. Install them as root with:"
            echo "    apt-get install -y ${options[*]} ${missing[*]}"
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}"
    if { [[ -n ${apt_updated:-} ]] || "${as_root[@]}" apt-get update -qq; } &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null; then
        apt_updated=1
        return 0
    fi
    echo "Brindle needs ${missing[*]}, and they could not be installed here. Install them with:"
    echo "    sudo apt-get install -y ${options[*]} ${missing[*]}"
    exit 1
}
