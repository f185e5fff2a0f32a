# Lists and printouts on a file damaged after start-up.
abitorium_test(tst_damagedreads SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_damagedreads.cpp ${CMAKE_CURRENT_LIST_DIR}/reportfixture.h GUI)
add_dependencies(tst_damagedreads abitorium_templates)
target_compile_definitions(tst_damagedreads PRIVATE TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО")
