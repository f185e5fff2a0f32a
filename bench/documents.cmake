# Opening an enrolment order of 10,000 applications in the document window against a raw
# fetch of the same rows.
add_executable(bench_docwin ${CMAKE_CURRENT_LIST_DIR}/docwin_open.cpp)
target_link_libraries(bench_docwin PRIVATE bench_common abitorium_gui)
