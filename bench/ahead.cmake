# The work done while the clerk is idle after the start: the longest slice, which a key pressed
# meanwhile waits for, against what a clerk does not notice.
add_executable(bench_ahead ${CMAKE_CURRENT_LIST_DIR}/ahead_slices.cpp)
target_link_libraries(bench_ahead PRIVATE bench_common abitorium_app)
