# The list window: every kind's layout and rows, filters, sorting, status, and the commands
# wired to its toolbar, the main window's menu and the keys.
abitorium_test(tst_listwindow APP SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/listfixture.h)
abitorium_test(tst_listmodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/listfixture.h)
# The list windows in the main window under a window manager: a click that activates a window,
# the «Окно» menu, a window closed, with real keys and clicks.
abitorium_test(tst_listdesktop APP WM SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listdesktop.cpp ${CMAKE_CURRENT_LIST_DIR}/listfixture.h)
