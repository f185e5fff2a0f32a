# Opening the record editor of every kind on a campaign of 50,000 against fetching the rows
# its lists show straight from SQLite.
add_executable(bench_editor ${CMAKE_CURRENT_LIST_DIR}/editor_open.cpp)
target_link_libraries(bench_editor PRIVATE bench_common abitorium_gui)
