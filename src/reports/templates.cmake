# The templates of the printed forms, built from their descriptions into the folder
# "Шаблоны ВПО" beside the program.
add_executable(maketemplate ${CMAKE_CURRENT_LIST_DIR}/templates/maketemplate.cpp)
target_link_libraries(maketemplate PRIVATE abitorium_core PkgConfig::LIBZIP)

set(ABITORIUM_TEMPLATES_DIR "${CMAKE_BINARY_DIR}/src/app/Шаблоны ВПО" CACHE INTERNAL "templates beside the program")
set(_tpl_dir ${CMAKE_CURRENT_LIST_DIR}/templates)
set(_tpl_parts
  ${_tpl_dir}/zayav_head.tpl ${_tpl_dir}/zayav_apps.tpl ${_tpl_dir}/zayav_certs.tpl
  ${_tpl_dir}/zayav_tests_list.tpl ${_tpl_dir}/zayav_tests_inline.tpl
  ${_tpl_dir}/zayav_about.tpl ${_tpl_dir}/zayav_sign.tpl)
set(_tpl_outputs)
foreach(name
    "Заявление ВПО (2008 г.)"
    "Заявление ВПО (2010 г.)"
    "Заявление ВПО с выпиской из приказа"
    "Заявление ВПО (2013 г.)")
  set(_out "${ABITORIUM_TEMPLATES_DIR}/${name}.xltx")
  add_custom_command(OUTPUT "${_out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ABITORIUM_TEMPLATES_DIR}"
    COMMAND maketemplate "${_tpl_dir}/${name}.tpl" "${_out}"
    DEPENDS maketemplate "${_tpl_dir}/${name}.tpl" ${_tpl_parts}
    COMMENT "Template ${name}"
    VERBATIM)
  list(APPEND _tpl_outputs "${_out}")
endforeach()
add_custom_target(print_templates ALL DEPENDS ${_tpl_outputs})
