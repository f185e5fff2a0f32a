# Deleting 5,000 applicants through the list window's deletion against set-based DELETE
# statements of the same rows.
add_executable(bench_delete ${CMAKE_CURRENT_LIST_DIR}/delete_rows.cpp)
target_link_libraries(bench_delete PRIVATE bench_common)
