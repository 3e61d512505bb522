# The bundled example, converted by BRINDLE in WORK (under EMULATOR, where it is built for
# another system), makes EXPECTED byte for byte: the page that every file of a release is
# checked against (tests/release_test.sh).
#   cmake [-DEMULATOR=...] -DBRINDLE=... -DEXAMPLE=... -DEXPECTED=... -DWORK=...
#         -P check_example_page.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${BRINDLE} ${EXAMPLE} links WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "brindle ended with status ${status} on ${EXAMPLE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/links.html ${EXPECTED}
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the example's page, ${WORK}/links.html, is not ${EXPECTED}")
endif()
