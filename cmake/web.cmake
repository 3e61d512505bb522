# The web build's two programs, from the program's own sources:
#   brindle.js        the command for Node, on the real file system: node brindle.js INPUT OUTPUT
#   web/index.html    the page: one file holding its style, its script and the program, so
#                     that it opens from disk as well as from a web server.
# Every program of the web build holds its WebAssembly within (which Node 20 would
# otherwise try to fetch as a URL), and grows its memory as a run needs it, up to what
# WebAssembly can address; where it can grow no further, the run runs out of memory.
set(WEB_PROGRAM -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
# A program for Node on the real file system, which ends with its exit status. The tests
# built for WebAssembly are such programs too.
set(WEB_NODE_PROGRAM ${WEB_PROGRAM} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
# The glue of a program whose JavaScript is its own (node_command.js, worker.js) follows
# terms.js, which checks what the glue leans on in Emscripten. A test build has
# tests/web/faults.js between the two, which makes the fault a test names.
#   link_web_glue(TARGET GLUE [WITH_FAULTS])
function(link_web_glue target glue)
  set(files ${PROJECT_SOURCE_DIR}/web/terms.js)
  if("${ARGN}" STREQUAL "WITH_FAULTS")
    list(APPEND files ${PROJECT_SOURCE_DIR}/tests/web/faults.js)
  endif()
  list(APPEND files ${glue})
  list(TRANSFORM files PREPEND "SHELL:--pre-js " OUTPUT_VARIABLE options)
  target_link_options(${target} PRIVATE ${options})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${files}")
endfunction()
# The command for Node is a program for Node on the real file system, with what
# node_command.js adds (its own thread, signals, pipes), up to 4 GiB of memory. That file
# starts the program, on a thread where the runtime must never shut down (-sEXIT_RUNTIME=0:
# node_command.js says why). Its first line lets the system run it as a program, with
# Node. -sIMPORTED_MEMORY=1 is there for the tests alone: the memory is then made in
# JavaScript, where their wrapper (tests/support/node_memory_limit.js) caps it at a row's
# limit, since Node itself cannot run under one. It changes nothing else the program does.
#   make_node_command(TARGET [WITH_FAULTS])   WITH_FAULTS: a test build, with faults.js
file(WRITE ${CMAKE_BINARY_DIR}/shebang.js "#!/usr/bin/env node\n")
function(make_node_command target)
  target_link_options(${target} PRIVATE ${WEB_PROGRAM} -sENVIRONMENT=node -sNODERAWFS=1
    -sEXIT_RUNTIME=0 -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain -sMAXIMUM_MEMORY=4GB
    -sIMPORTED_MEMORY=1 --extern-pre-js ${CMAKE_BINARY_DIR}/shebang.js)
  link_web_glue(${target} ${PROJECT_SOURCE_DIR}/web/node_command.js ${ARGN})
endfunction()
make_node_command(brindle)

# The npm package's folder, npm/, which `npm pack` makes the package of (scripts/release):
# the command, its package.json, the guide, what each version changed, the licence and a
# short README. npm's versions
# have three numbers.
set(npm ${CMAKE_BINARY_DIR}/npm)
set(NPM_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(NPM_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/npm/package.json.in ${npm}/package.json @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/npm/README.md ${npm}/README.md @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/readme.txt ${npm}/readme.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${npm}/LICENSE COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/NEWS ${npm}/NEWS COPYONLY)
add_custom_command(OUTPUT ${npm}/brindle.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:brindle> ${npm}/brindle.js
  DEPENDS brindle VERBATIM)
add_custom_target(npm_package ALL DEPENDS ${npm}/brindle.js)

# A page in folder/index.html, whose worker, the program run once on the file the page
# hands it, may grow its memory up to maximum_memory.
#   add_web_page(TARGET FOLDER MAXIMUM_MEMORY [WITH_FAULTS])   WITH_FAULTS: a test build
function(add_web_page target folder maximum_memory)
  set(worker ${target}_worker)
  add_executable(${worker} ${PROJECT_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(${worker} PRIVATE brindle_core brindle_process)
  # Its WebAssembly, held within, is compiled as the worker starts, not fetched from the
  # data: address that holds it, which the page's policy refuses (connect-src) and some
  # browsers say so.
  target_link_options(${worker} PRIVATE ${WEB_PROGRAM} -sMAXIMUM_MEMORY=${maximum_memory}
    -sENVIRONMENT=worker -sINVOKE_RUN=0 -sDYNAMIC_EXECUTION=0 -sWASM_ASYNC_COMPILATION=0
    -sEXPORTED_RUNTIME_METHODS=callMain,FS -lworkerfs.js)
  link_web_glue(${worker} ${PROJECT_SOURCE_DIR}/web/worker.js ${ARGN})
  set(page ${CMAKE_BINARY_DIR}/${folder}/index.html)
  set(sources ${PROJECT_SOURCE_DIR}/web)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${sources} -DWORKER=$<TARGET_FILE:${worker}>
            -DVERSION=${PROJECT_VERSION} -DPAGE=${page} -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
    DEPENDS ${worker} ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
            ${sources}/index.html ${sources}/page.js ${sources}/page.css
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${page})
endfunction()

add_web_page(web_page web 4GB)
