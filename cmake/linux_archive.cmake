# The folder of the release's archive for Linux on this build's processor, which
# `cmake --build BUILD --target linux_archive` makes in BUILD and scripts/release packs:
# brindle, static and stripped, for any Linux distribution; its manual page, which names the
# guide and the example beside it; the guide, the example, what each version changed, and
# the licence.
set(LINUX_ARCHIVE brindle-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
# Where brindle itself is not static (BRINDLE_STATIC), the archive's is linked -static from
# the same objects, so that one build makes the Debian package and the archive.
if(BRINDLE_STATIC)
  set(archive_program brindle)
else()
  add_executable(brindle_static EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(brindle_static PRIVATE brindle_core brindle_process)
  target_link_options(brindle_static PRIVATE -static)
  set(archive_program brindle_static)
endif()
function(configure_archive_manual_page)
  set(DOCDIR ${LINUX_ARCHIVE})
  configure_file(${PROJECT_SOURCE_DIR}/doc/brindle.1.in ${CMAKE_BINARY_DIR}/archive/brindle.1
                 @ONLY)
endfunction()
configure_archive_manual_page()
set(archive ${CMAKE_BINARY_DIR}/${LINUX_ARCHIVE})
add_custom_target(linux_archive
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${archive}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${archive}
  COMMAND ${CMAKE_STRIP} -o ${archive}/brindle $<TARGET_FILE:${archive_program}>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/archive/brindle.1
          ${PROJECT_SOURCE_DIR}/readme.txt ${PROJECT_SOURCE_DIR}/examples/links.txt
          ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/LICENSE ${archive}
  DEPENDS ${archive_program}
  VERBATIM)

# Debian's checker would have a program linked to the system's libraries; a static one is
# the point of this build, and its package says so.
if(BRINDLE_STATIC)
  file(WRITE ${CMAKE_BINARY_DIR}/lintian-overrides
       "brindle: statically-linked-binary [usr/bin/brindle]\n")
  install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides RENAME brindle
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
endif()
