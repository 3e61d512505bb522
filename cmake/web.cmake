# The web build's two programs, from the program's own sources:
#   brindle.js        the command for Node, on the real file system: node brindle.js INPUT OUTPUT
#   web/index.html    the page: one file holding its style, its script and the program, so
#                     that it opens from disk as well as from a web server.
# Both hold their WebAssembly within, and grow their memory as a run needs it, up to what
# WebAssembly can address; where it can grow no further, the run runs out of memory.
set(WEB_MEMORY -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sSINGLE_FILE=1)

target_link_options(brindle PRIVATE ${WEB_MEMORY}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sIMPORTED_MEMORY=1)

# The page's worker: the program, run once on the file the page hands it.
add_executable(brindle_worker src/main.cpp)
target_link_libraries(brindle_worker PRIVATE brindle_core brindle_process)
set(WORKER_GLUE ${PROJECT_SOURCE_DIR}/web/worker.js)
target_link_options(brindle_worker PRIVATE ${WEB_MEMORY}
  -sENVIRONMENT=worker -sINVOKE_RUN=0 -sDYNAMIC_EXECUTION=0
  -sEXPORTED_RUNTIME_METHODS=callMain,FS -lworkerfs.js --pre-js ${WORKER_GLUE})
set_target_properties(brindle_worker PROPERTIES LINK_DEPENDS ${WORKER_GLUE})

set(WEB_PAGE ${CMAKE_BINARY_DIR}/web/index.html)
add_custom_command(OUTPUT ${WEB_PAGE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DWORKER=$<TARGET_FILE:brindle_worker>
          -DPAGE=${WEB_PAGE} -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS brindle_worker ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
          ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
          ${PROJECT_SOURCE_DIR}/web/page.css
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${WEB_PAGE})
