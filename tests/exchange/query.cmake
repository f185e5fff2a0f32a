# The applicant query, the condition dialog and the choice dialogs.
abitorium_test(tst_query SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_query.cpp ${CMAKE_CURRENT_LIST_DIR}/queryfixture.h)
