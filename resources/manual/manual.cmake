# The user manual lies beside the program as "Руководство пользователя.html"; its pictures
# are taken from the real windows by the screens program at build time, so they never
# drift from what the program shows.
set(ABITORIUM_MANUAL_SOURCE "${CMAKE_CURRENT_LIST_DIR}/Руководство пользователя.html")
set(ABITORIUM_MANUAL_PICTURES "$<TARGET_FILE_DIR:abitorium>/Руководство пользователя.files")
set(ABITORIUM_MANUAL_STAMP "${CMAKE_BINARY_DIR}/manual.stamp")
add_custom_command(
  OUTPUT "${ABITORIUM_MANUAL_STAMP}"
  COMMAND ${CMAKE_COMMAND} -E copy "${ABITORIUM_MANUAL_SOURCE}" "$<TARGET_FILE_DIR:abitorium>/"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${ABITORIUM_MANUAL_PICTURES}"
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=qt.qpa.*=false
          $<TARGET_FILE:screens> "${ABITORIUM_MANUAL_PICTURES}"
  COMMAND ${CMAKE_COMMAND} -E touch "${ABITORIUM_MANUAL_STAMP}"
  DEPENDS "${ABITORIUM_MANUAL_SOURCE}" screens
  COMMENT "Writing the user manual and its pictures beside the program"
  VERBATIM)
add_custom_target(abitorium_manual ALL DEPENDS "${ABITORIUM_MANUAL_STAMP}")
