# Deleting a tenth of the applicants through the list window's deletion, and one applicant with
# everything of his through the applicants window, against set-based DELETE
# statements of the same rows.
add_executable(bench_delete ${CMAKE_CURRENT_LIST_DIR}/delete_rows.cpp)
target_link_libraries(bench_delete PRIVATE bench_common abitorium_gui)
