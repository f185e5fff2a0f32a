# Printout helpers, the templates made by the build, list column sets and crosstabs.
abitorium_test(tst_xlhelpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlhelpers.cpp)
add_dependencies(tst_xlhelpers abitorium_templates)
target_compile_definitions(tst_xlhelpers PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")

# The journals window and its printouts.
abitorium_test(tst_journals SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journals.cpp ${CMAKE_CURRENT_LIST_DIR}/cuttexts.h ${CMAKE_CURRENT_LIST_DIR}/journalfixture.h APP)
add_dependencies(tst_journals abitorium_templates)
target_compile_definitions(tst_journals PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py"
  PNG_DIR="${CMAKE_CURRENT_BINARY_DIR}")

# The reports menu's reports and the admission plan.
abitorium_test(tst_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reports.cpp ${CMAKE_CURRENT_LIST_DIR}/cuttexts.h ${CMAKE_CURRENT_LIST_DIR}/reportfixture.h)
add_dependencies(tst_reports abitorium_templates)
target_compile_definitions(tst_reports PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")

# The rating sheet and the order's print ranked as enrolment ranks.
abitorium_test(tst_ratingsheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ratingsheet.cpp ${CMAKE_CURRENT_LIST_DIR}/../enrolment/campaignfixture.h)
add_dependencies(tst_ratingsheet abitorium_templates)
target_compile_definitions(tst_ratingsheet PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
