# Start-up, reference kinds, placement, password, main window, openers and command codes.
set(_shell_tests ${CMAKE_CURRENT_LIST_DIR})
abitorium_test(tst_startup SOURCES ${_shell_tests}/tst_startup.cpp)
abitorium_test(tst_placement SOURCES ${_shell_tests}/tst_placement.cpp)
abitorium_test(tst_password SOURCES ${_shell_tests}/tst_password.cpp)
abitorium_test(tst_dbfilecommands SOURCES ${_shell_tests}/tst_dbfilecommands.cpp)
abitorium_test(tst_reportcommands SOURCES ${_shell_tests}/tst_reportcommands.cpp)
abitorium_test(tst_spropen GUI SOURCES ${_shell_tests}/tst_spropen.cpp ${_shell_tests}/modalcatcher.h)
abitorium_test(tst_mainwindow GUI SOURCES ${_shell_tests}/tst_mainwindow.cpp ${_shell_tests}/modalcatcher.h)
# The main window looks for the assistant's pages and the manual beside the program; these
# tests get a program folder of their own, so that tests which put those files beside
# theirs cannot change what the main window finds.
set_target_properties(tst_mainwindow tst_spropen PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/mainwindow)
