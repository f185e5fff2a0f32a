# Importing 20,000 applicants from a workbook against the raw insert of the same rows.
add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_link_libraries(bench_import PRIVATE abitorium_core)
