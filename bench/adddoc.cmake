# The clerk's cycles in the applicants window (a document added, an applicant edited, the
# window come back to, an applicant chosen in an application card) at three campaign sizes
# against the raw work of the same cycle.
add_executable(bench_adddoc ${CMAKE_CURRENT_LIST_DIR}/adddoc_cycle.cpp)
target_link_libraries(bench_adddoc PRIVATE bench_common abitorium_app Qt6::Test)
