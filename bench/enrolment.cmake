# Building, checking and enrolling the recommended list of an order of 10,000 applications
# against reading the same rows straight from SQLite.
add_executable(bench_enrolment ${CMAKE_CURRENT_LIST_DIR}/enrolment.cpp)
target_link_libraries(bench_enrolment PRIVATE bench_common abitorium_core)
