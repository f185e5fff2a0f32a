# The list window's row commands: command table, deletion, moves, applicant copy.
abitorium_test(tst_listcommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listcommands.cpp)
abitorium_test(tst_rowdelete SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rowdelete.cpp)
abitorium_test(tst_rowmove SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rowmove.cpp)
abitorium_test(tst_abitcopy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_abitcopy.cpp)
