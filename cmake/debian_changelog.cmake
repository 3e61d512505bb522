# The Debian package's changelog, made from NEWS. NEWS says what each version changed, the
# newest first: a version's heading, "Brindle VERSION, YYYY-MM-DD", then its changes, each a
# line that begins with "* " (and lines that go on with it, indented by two spaces), none
# longer than 76 characters. Each heading becomes an entry of Debian's form, its changes
# the entry's items, signed by the maker at noon of its date.
#   debian_changelog(NEWS_FILE OUTPUT MAKER_NAME MAKER_EMAIL)

# Debian's date of a day, "Sun, 13 Dec 2026 12:00:00 +0000": its weekday by Zeller's rule.
function(debian_date year month day out)
  math(EXPR m "${month}")
  math(EXPR y "${year}")
  math(EXPR d "${day}")
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${d} + 13 * (${m} + 1) / 5 + ${y} % 100 + ${y} % 100 / 4
                     + ${y} / 100 / 4 + 5 * (${y} / 100)) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  list(GET weekdays ${weekday} weekday_name)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

function(debian_changelog news output maker_name maker_email)
  file(STRINGS ${news} lines)
  set(changelog "")
  set(signature "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Brindle ([0-9.]+), ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      string(APPEND changelog "${signature}brindle (${CMAKE_MATCH_1}-1) unstable; urgency=medium\n\n")
      debian_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
      set(signature "\n -- ${maker_name} <${maker_email}>  ${date}\n\n")
    elseif(NOT signature STREQUAL "" AND line MATCHES "^\\* (.*)$")
      string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(NOT signature STREQUAL "" AND line MATCHES "^  (.*)$")
      string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(signature STREQUAL "")
    message(FATAL_ERROR "${news} holds no version's heading")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" signature "${signature}")
  file(WRITE ${output} "${changelog}${signature}")
endfunction()
