# Writing a 50,000 × 10 sheet with the workbook layer against python3-xlsxwriter.
add_executable(bench_workbook ${CMAKE_CURRENT_LIST_DIR}/workbook_bench.cpp)
target_link_libraries(bench_workbook PRIVATE abitorium_core)
target_compile_definitions(bench_workbook PRIVATE
  XLSXWRITER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/workbook_xlsxwriter.py")

# Reading a 50,000 × 10 sheet with the workbook layer against python3-openpyxl (read-only).
add_executable(bench_wbread ${CMAKE_CURRENT_LIST_DIR}/wbread_bench.cpp)
target_link_libraries(bench_wbread PRIVATE abitorium_core)
target_compile_definitions(bench_wbread PRIVATE
  OPENPYXL_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/wbread_openpyxl.py")
