# The Debian package: `cmake --build build --target package` gives
# brindle_<version>-1_<arch>.deb, made by CPack from the same install rules as
# `cmake --install`. It needs dpkg-dev, for dpkg-shlibdeps.

# The copyright file in the machine-readable format, with the licence's terms from LICENSE
# (its heading and copyright line are fields of their own there): each line indented by
# one space, an empty one written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_TEXT)
string(FIND "${LICENSE_TEXT}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${LICENSE_TEXT}" ${terms_start} -1 LICENSE_TEXT)
string(STRIP "${LICENSE_TEXT}" LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " LICENSE_TEXT " ${LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "${BRINDLE_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${BRINDLE_MAKER_NAME} <${BRINDLE_MAKER_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRINDLE_HOMEPAGE})
# A static brindle, as for another processor (arm64), needs no library, and names none.
if(BRINDLE_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# CPack names this machine's architecture; a cross-build names its own, in Debian's words.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a list of web links into an HTML page sorted by title")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Brindle reads a listing file, a plain text file that gives every web link
in three lines: its title, its address and a description. It writes one
HTML page of the links, sorted by title with letter case ignored.

Brindle never replaces a file that is already there, and the page appears
whole or not at all, whatever ends the run.")
include(CPack)
