# The workbook layer, read back by itself and by openpyxl.
abitorium_test(tst_workbook SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workbook.cpp)
target_compile_definitions(tst_workbook PRIVATE
  FIXTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures"
  DUMP_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/openpyxl_dump.py")
target_compile_definitions(tst_workbook PRIVATE
  MUTATE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/workbook_mutate.py")

# Reading: the last used cell, streamed sheets, packages and sizes refused.
abitorium_test(tst_workbook_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_workbook_read.cpp ${CMAKE_CURRENT_LIST_DIR}/minimalxlsx.h)
target_compile_definitions(tst_workbook_read PRIVATE
  ZIPPARTS_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/zipparts.py")
