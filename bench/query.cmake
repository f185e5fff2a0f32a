# Opening an applicant query's result window on a campaign of 50,000 against fetching the
# same rows straight from SQLite.
add_executable(bench_query ${CMAKE_CURRENT_LIST_DIR}/query_results.cpp)
target_link_libraries(bench_query PRIVATE bench_common abitorium_gui)
