# Printout helpers, the templates made by the build, list column sets and crosstabs.
abitorium_test(tst_xlhelpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlhelpers.cpp)
add_dependencies(tst_xlhelpers abitorium_templates)
target_compile_definitions(tst_xlhelpers PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
