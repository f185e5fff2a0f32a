# Help assistant, manual, list and combo helpers, stored-password cipher, updater copy.
target_sources(abitorium_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/listsource.h ${CMAKE_CURRENT_LIST_DIR}/listsource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sortkeys.h ${CMAKE_CURRENT_LIST_DIR}/sortkeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/columnalign.h
  ${CMAKE_CURRENT_LIST_DIR}/valuehelpers.h ${CMAKE_CURRENT_LIST_DIR}/valuehelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passcipher.h ${CMAKE_CURRENT_LIST_DIR}/passcipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updatercopy.h ${CMAKE_CURRENT_LIST_DIR}/updatercopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assistantlinks.h ${CMAKE_CURRENT_LIST_DIR}/assistantlinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manualsections.h ${CMAKE_CURRENT_LIST_DIR}/manualsections.cpp
)
target_sources(abitorium_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/helpaids.h ${CMAKE_CURRENT_LIST_DIR}/helpaids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manualstate.h
  ${CMAKE_CURRENT_LIST_DIR}/frmbrowser.h
  ${CMAKE_CURRENT_LIST_DIR}/filllist.h ${CMAKE_CURRENT_LIST_DIR}/filllist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comboauto.h ${CMAKE_CURRENT_LIST_DIR}/comboauto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datebox.h ${CMAKE_CURRENT_LIST_DIR}/datebox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lvhelpers.h ${CMAKE_CURRENT_LIST_DIR}/lvhelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolicons.h ${CMAKE_CURRENT_LIST_DIR}/toolicons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filedialogs.h ${CMAKE_CURRENT_LIST_DIR}/filedialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/titlefit.h ${CMAKE_CURRENT_LIST_DIR}/titlefit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textwidth.h ${CMAKE_CURRENT_LIST_DIR}/textwidth.cpp
)

# The assistant's pages lie beside the program, in "Помощник ВПО".
set(ABITORIUM_ASSISTANT_SOURCE "${PROJECT_SOURCE_DIR}/resources/Помощник ВПО")
file(GLOB ABITORIUM_ASSISTANT_FILES CONFIGURE_DEPENDS "${ABITORIUM_ASSISTANT_SOURCE}/*")
set(ABITORIUM_ASSISTANT_STAMP "${CMAKE_CURRENT_BINARY_DIR}/assistant_pages.stamp")
add_custom_command(
  OUTPUT "${ABITORIUM_ASSISTANT_STAMP}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ABITORIUM_ASSISTANT_SOURCE}"
          "$<TARGET_FILE_DIR:abitorium>/Помощник ВПО"
  COMMAND ${CMAKE_COMMAND} -E touch "${ABITORIUM_ASSISTANT_STAMP}"
  DEPENDS ${ABITORIUM_ASSISTANT_FILES}
  COMMENT "Copying the assistant's pages beside the program"
  VERBATIM)
add_custom_target(abitorium_assistant_pages ALL DEPENDS "${ABITORIUM_ASSISTANT_STAMP}")
