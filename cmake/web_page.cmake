# Puts the page together: index.html with Brindle's version, its style, its script and the
# worker's script, which holds the program, written into it. The worker starts from that
# text, so that the page needs no file beside it, as a page opened from disk may not load one.
#   cmake -DSOURCE=web -DWORKER=brindle_worker.js -DVERSION=1.1 -DPAGE=out/index.html
#         -P web_page.cmake
cmake_minimum_required(VERSION 3.17)  # so that "@VERSION@" below is text, not a variable
file(READ ${SOURCE}/index.html page)
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js script)
file(READ ${WORKER} worker)
# Scripts within a page end at the first "</script", wherever it stands, and "<!--" may
# keep one from ending where it should.
foreach(part script worker)
  string(TOLOWER "${${part}}" lower)
  foreach(mark "</script" "<!--")
    string(FIND "${lower}" "${mark}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "The ${part} script holds \"${mark}\", which the page cannot hold.")
    endif()
  endforeach()
endforeach()
foreach(part style script worker)
  string(TOUPPER "${part}" mark)
  string(FIND "${page}" "@${mark}@" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "index.html has no @${mark}@ to put the ${part} in.")
  endif()
  string(REPLACE "@${mark}@" "${${part}}" page "${page}")
endforeach()
file(WRITE ${PAGE} "${page}")
