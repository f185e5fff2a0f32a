# The applicant query, the condition dialog and the choice dialogs.
abitorium_test(tst_query SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_query.cpp ${CMAKE_CURRENT_LIST_DIR}/queryfixture.h)
abitorium_test(tst_querywindow GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_querywindow.cpp ${CMAKE_CURRENT_LIST_DIR}/queryfixture.h)
abitorium_test(tst_choicedialogs APP SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_choicedialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/queryfixture.h)
