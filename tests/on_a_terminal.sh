#!/bin/sh
# Runs the command given on a terminal of its own, made by script(1), as a console test
# needs; exits 77, which skips the test, where no pseudo-terminal can be made, as in a
# chroot without /dev/pts of its own.
if ! script -qec true /dev/null >/dev/null 2>&1; then
    echo "no pseudo-terminal can be made here: the test needs one"
    exit 77
fi
exec script -qec "$*" /dev/null
