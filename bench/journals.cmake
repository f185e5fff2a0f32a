# The journals window, the registration journal's printout and the reports over campaigns of
# 10,000, 50,000 and 200,000 applicants, against the statements they ran read raw plus our
# workbook layer writing the same cells.
add_executable(bench_journals ${CMAKE_CURRENT_LIST_DIR}/journals_bench.cpp)
target_link_libraries(bench_journals PRIVATE bench_common abitorium_gui)
add_dependencies(bench_journals abitorium_templates)
target_compile_definitions(bench_journals PRIVATE TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО")
