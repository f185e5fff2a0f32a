# Application for admission, the form of 2010: the entrance tests as a list.
include zayav_head.tpl
include zayav_apps.tpl
include zayav_certs.tpl
include zayav_tests_list.tpl
include zayav_about.tpl
include zayav_sign.tpl
