# The workbook layer: .xlsx edited through libzip + pugixml, .xls read through libfreexl.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/workbook.h
  ${CMAKE_CURRENT_LIST_DIR}/workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_data.h
  ${CMAKE_CURRENT_LIST_DIR}/workbook_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_refs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_styles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_xls.h
  ${CMAKE_CURRENT_LIST_DIR}/workbook_xls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_xlsx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_xml.h
  ${CMAKE_CURRENT_LIST_DIR}/workbook_xml.cpp
)
target_link_libraries(abitorium_core PRIVATE PkgConfig::LIBZIP PkgConfig::PUGIXML PkgConfig::FREEXL)
target_sources(abitorium_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/workbook_opener_gui.h
  ${CMAKE_CURRENT_LIST_DIR}/workbook_opener_gui.cpp
)
