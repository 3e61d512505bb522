# The builds of Brindle that scripts/test and scripts/release make, each configured here
# alone, and the version, read here alone. Sourced by scripts/test, scripts/release and
# tests/release_test.sh.
#
#   configure_build KIND SOURCE FOLDER [CMAKE OPTIONS...]
#
# configures SOURCE's build of that kind in FOLDER, each kind in a folder of its own:
#   native     g++, optimised: the program as a user runs it, and its Debian package
#   portable   the same with the portable POSIX units, as a system without Linux's calls
#   sanitize   clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz target
#   tsan       clang with ThreadSanitizer
#   windows    mingw-w64, for Windows
#   arm64      g++-aarch64-linux-gnu, for Linux on 64-bit ARM, static
#   web        Emscripten: the command for Node and the page
# The options given come after the kind's own, and may add to them.

# Debian's Emscripten finds its JavaScript tools' modules here.
export NODE_PATH=/usr/share/nodejs

configure_build() {
    local kind=$1 source=$2 folder=$3 options=()
    shift 3
    case $kind in
        native) options=(-DCMAKE_BUILD_TYPE=Release) ;;
        portable) options=(-DCMAKE_BUILD_TYPE=Release -DBRINDLE_PORTABLE_POSIX=ON) ;;
        sanitize) options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                           -DBRINDLE_SANITIZE=ON) ;;
        tsan) options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DBRINDLE_SANITIZE_THREAD=ON) ;;
        # CMake finds a toolchain file named from the source's folder.
        windows) options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake) ;;
        arm64) options=(-DCMAKE_BUILD_TYPE=Release
                        -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
        web)
            emcmake cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=Release "$@"
            return ;;
        *) echo "configure_build: no kind of build named $kind" >&2; return 2 ;;
    esac
    cmake -S "$source" -B "$folder" "${options[@]}" "$@"
}

# project_version SOURCE: the version that SOURCE's CMakeLists.txt gives the project.
project_version() {
    sed -n 's/^project(brindle VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt"
}
