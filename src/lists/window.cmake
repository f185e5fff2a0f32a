# The list window: per-kind definitions and row sources, the row store behind the lists,
# the hand-over flags with the record editor, and the window itself.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/listdefs.h ${CMAKE_CURRENT_LIST_DIR}/listdefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listmodel.h ${CMAKE_CURRENT_LIST_DIR}/listmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listhandover.h ${CMAKE_CURRENT_LIST_DIR}/listhandover.cpp
)
target_sources(abitorium_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmsprav.h ${CMAKE_CURRENT_LIST_DIR}/frmsprav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listseams.h ${CMAKE_CURRENT_LIST_DIR}/listseams.cpp
)
