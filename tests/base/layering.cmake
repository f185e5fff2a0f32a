# Fails when a file includes a header of a floor it must not lean on. Each rule names a
# folder of src/ and the folders it must not include; app/ assembles the program and may
# use them all.
set(rooms "lists editor documents enrolment exchange reports")
set(rules
  "base|platform db declension shell ${rooms} app"
  "platform|db declension shell ${rooms} app"
  "db|declension shell ${rooms} app"
  "declension|shell ${rooms} app"
  "shell|${rooms} app"
  "lists|documents editor exchange reports app"
  "editor|app"
  "documents|app"
  "enrolment|app"
  "exchange|app"
  "reports|app")
set(faults "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 floor)
  list(GET parts 1 above)
  string(REPLACE " " "|" above_re "${above}")
  file(GLOB_RECURSE files "${SRC}/${floor}/*.h" "${SRC}/${floor}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^#include \"(${above_re})/")
    foreach(l IN LISTS lines)
      string(APPEND faults "${f}: ${l}\n")
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Floors include floors they must not lean on:\n${faults}")
endif()
message(STATUS "No floor includes one it must not lean on")
