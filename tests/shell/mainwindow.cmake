# Placement, password, the file menu's work on the working file and the report commands.
set(_shell_tests ${CMAKE_CURRENT_LIST_DIR})
abitorium_test(tst_placement SOURCES ${_shell_tests}/tst_placement.cpp)
abitorium_test(tst_password SOURCES ${_shell_tests}/tst_password.cpp APP)
abitorium_test(tst_dbfilecommands SOURCES ${_shell_tests}/tst_dbfilecommands.cpp)
abitorium_test(tst_reportcommands SOURCES ${_shell_tests}/tst_reportcommands.cpp)
