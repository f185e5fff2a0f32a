# Adding a document to an applicant from the applicants window at three campaign sizes
# against the raw reads and insert of the same cycle.
add_executable(bench_adddoc ${CMAKE_CURRENT_LIST_DIR}/adddoc_cycle.cpp)
target_link_libraries(bench_adddoc PRIVATE bench_common abitorium_app)
