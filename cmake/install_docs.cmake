# Run by `cmake --install`: writes the manual page with the paths of the guide and the
# example where this install puts them, whatever prefix the install is given, and the
# Debian changelog, made from NEWS and signed by the maker the build was given; and
# compresses them as Debian wants them (gzip -9n: the best compression, and no name or time
# stamp, so that the bytes are the same every time).
if(IS_ABSOLUTE "${BRINDLE_DOCDIR}")
  set(DOCDIR "${BRINDLE_DOCDIR}")
else()
  set(DOCDIR "${CMAKE_INSTALL_PREFIX}/${BRINDLE_DOCDIR}")
endif()
configure_file("${BRINDLE_SOURCE_DIR}/doc/brindle.1.in" "${BRINDLE_INSTALLED_DIR}/brindle.1" @ONLY)
include("${BRINDLE_SOURCE_DIR}/cmake/debian_changelog.cmake")
debian_changelog("${BRINDLE_SOURCE_DIR}/NEWS" "${BRINDLE_INSTALLED_DIR}/changelog.Debian"
                 "${BRINDLE_MAKER_NAME}" "${BRINDLE_MAKER_EMAIL}")
foreach(file brindle.1 changelog.Debian)
  execute_process(COMMAND gzip -9nf "${file}" WORKING_DIRECTORY "${BRINDLE_INSTALLED_DIR}"
                  RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
