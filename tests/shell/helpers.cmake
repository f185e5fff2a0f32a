# Help assistant, manual, list and combo helpers, cipher, updater copy.
abitorium_test(tst_valuehelpers SOURCES tst_valuehelpers.cpp)
abitorium_test(tst_sortkeys SOURCES tst_sortkeys.cpp)
abitorium_test(tst_passcipher SOURCES tst_passcipher.cpp)
abitorium_test(tst_updatercopy SOURCES tst_updatercopy.cpp)
abitorium_test(tst_listsource SOURCES tst_listsource.cpp)
abitorium_test(tst_assistantlinks SOURCES tst_assistantlinks.cpp)
abitorium_test(tst_listwidgets SOURCES tst_listwidgets.cpp GUI)
abitorium_test(tst_comboauto SOURCES tst_comboauto.cpp GUI)
abitorium_test(tst_textwidth SOURCES tst_textwidth.cpp GUI)
abitorium_test(tst_assistant SOURCES tst_assistant.cpp GUI)
target_compile_definitions(tst_assistant PRIVATE
  ABITORIUM_ASSISTANT_SOURCE="${PROJECT_SOURCE_DIR}/resources/Помощник ВПО")
abitorium_test(tst_toolicons SOURCES tst_toolicons.cpp APP)
# The manual test runs beside the program, where the help commands look for the manual.
abitorium_test(tst_manual SOURCES tst_manual.cpp APP)
set_target_properties(tst_manual PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:abitorium>")
target_compile_definitions(tst_manual PRIVATE ABITORIUM_PROGRAM_DIR="$<TARGET_FILE_DIR:abitorium>")
add_dependencies(tst_manual abitorium_manual)
