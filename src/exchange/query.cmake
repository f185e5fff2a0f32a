# The applicant query and the choice dialogs: the attributes, conditions, choice kinds and
# their links without windows in the core; the query window and the dialogs in the gui.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/queryattrs.h ${CMAKE_CURRENT_LIST_DIR}/queryattrs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choicekinds.h ${CMAKE_CURRENT_LIST_DIR}/choicekinds.cpp
)
target_sources(abitorium_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmseldialstud.h ${CMAKE_CURRENT_LIST_DIR}/frmseldialstud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impcar.h ${CMAKE_CURRENT_LIST_DIR}/impcar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frminput.h ${CMAKE_CURRENT_LIST_DIR}/frminput.cpp
)
