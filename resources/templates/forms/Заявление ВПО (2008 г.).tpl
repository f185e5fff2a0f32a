# Application for admission, the form of 2008: the entrance tests in one line.
include zayav_head.tpl
include zayav_apps.tpl
include zayav_certs.tpl
include zayav_tests_inline.tpl
include zayav_about.tpl
include zayav_sign.tpl
