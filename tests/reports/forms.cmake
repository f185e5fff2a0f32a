# The application form and the other printouts of applicants, lists and documents.
abitorium_test(tst_zayav SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zayav.cpp ${CMAKE_CURRENT_LIST_DIR}/zayavfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.cpp)
add_dependencies(tst_zayav abitorium_templates)
target_compile_definitions(tst_zayav PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
abitorium_test(tst_printcommands GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printcommands.cpp ${CMAKE_CURRENT_LIST_DIR}/cuttexts.h ${CMAKE_CURRENT_LIST_DIR}/zayavfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.cpp)
add_dependencies(tst_printcommands abitorium_templates)
target_compile_definitions(tst_printcommands PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
abitorium_test(tst_printwindow APP SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/zayavfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.cpp)
add_dependencies(tst_printwindow abitorium_templates)
target_compile_definitions(tst_printwindow PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
# The real desktop opener under a window manager: a printout no program takes.
abitorium_test(tst_printopen APP WM SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printopen.cpp ${CMAKE_CURRENT_LIST_DIR}/zayavfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.h ${CMAKE_CURRENT_LIST_DIR}/printfixture.cpp)
add_dependencies(tst_printopen abitorium_templates)
target_compile_definitions(tst_printopen PRIVATE
  TEMPLATES_DIR="$<TARGET_FILE_DIR:abitorium>/Шаблоны ВПО"
  READBACK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/readback.py")
