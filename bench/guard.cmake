# Renaming and deleting a kind of document, through the card and the list window, with the
# guard of what enrolments stand on at the commit, against the one-row write done raw.
add_executable(bench_guard ${CMAKE_CURRENT_LIST_DIR}/guard_writes.cpp)
target_link_libraries(bench_guard PRIVATE bench_common abitorium_gui)
