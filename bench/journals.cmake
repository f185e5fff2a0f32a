# The journals window, the registration journal's printout and the reports over a campaign of
# 50,000, against raw SQLite reads and python3-xlsxwriter writing the same cells.
add_executable(bench_journals ${CMAKE_CURRENT_LIST_DIR}/journals_bench.cpp)
target_link_libraries(bench_journals PRIVATE bench_common abitorium_gui)
add_dependencies(bench_journals abitorium_templates)
target_compile_definitions(bench_journals PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  CELLS_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/cells_xlsxwriter.py")
