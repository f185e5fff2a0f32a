# The list window's row commands without the window: deletion, moves, the applicant copy
# and the command table of the toolbar, menus and keys.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/listcommands.h ${CMAKE_CURRENT_LIST_DIR}/listcommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rowdelete.h ${CMAKE_CURRENT_LIST_DIR}/rowdelete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rowmove.h ${CMAKE_CURRENT_LIST_DIR}/rowmove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/abitcopy.h ${CMAKE_CURRENT_LIST_DIR}/abitcopy.cpp
)
