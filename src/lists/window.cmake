# The list window: per-kind definitions and row sources, the row store behind the lists,
# the hand-over flags with the record editor, and the window itself: its list views, their
# typed search, the selection and the status line in rooms of their own.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/listdefs.h ${CMAKE_CURRENT_LIST_DIR}/listdefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listmodel.h ${CMAKE_CURRENT_LIST_DIR}/listmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listmodelwork.h ${CMAKE_CURRENT_LIST_DIR}/listmodelsearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listhandover.h ${CMAKE_CURRENT_LIST_DIR}/listhandover.cpp
)
target_sources(abitorium_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmsprav.h ${CMAKE_CURRENT_LIST_DIR}/frmsprav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listview.h ${CMAKE_CURRENT_LIST_DIR}/listview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typedsearch.h ${CMAKE_CURRENT_LIST_DIR}/typedsearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listselection.h ${CMAKE_CURRENT_LIST_DIR}/listselection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/liststatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listseams.h ${CMAKE_CURRENT_LIST_DIR}/listseams.cpp
)
