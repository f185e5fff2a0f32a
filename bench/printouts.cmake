# The rating sheet's and the detailed document journal's printouts at 10,000, 50,000 and
# 200,000 applicants, against their statements read raw plus the workbook layer writing the
# same cells.
add_executable(bench_printouts ${CMAKE_CURRENT_LIST_DIR}/printouts.cpp)
target_link_libraries(bench_printouts PRIVATE bench_common abitorium_gui)
add_dependencies(bench_printouts abitorium_templates)
target_compile_definitions(bench_printouts PRIVATE TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО")
