# Refreshing the applicants window on a campaign of 50,000 against the same query fetched
# straight from SQLite.
add_executable(bench_lists ${CMAKE_CURRENT_LIST_DIR}/lists_refresh.cpp)
target_link_libraries(bench_lists PRIVATE bench_common abitorium_gui)
