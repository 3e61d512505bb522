# Run by `cmake --install`: writes the manual page with the paths of the guide and the
# example where this install puts them, whatever prefix the install is given.
if(IS_ABSOLUTE "${BRINDLE_DOCDIR}")
  set(DOCDIR "${BRINDLE_DOCDIR}")
else()
  set(DOCDIR "${CMAKE_INSTALL_PREFIX}/${BRINDLE_DOCDIR}")
endif()
configure_file("${BRINDLE_MANUAL_PAGE_SOURCE}" "${BRINDLE_MANUAL_PAGE}" @ONLY)
