# The import window with 200,000 rows listed: its peak memory against the workbook reader's own.
add_executable(bench_importwin ${CMAKE_CURRENT_LIST_DIR}/importwin_bench.cpp)
target_link_libraries(bench_importwin PRIVATE bench_common abitorium_gui)
