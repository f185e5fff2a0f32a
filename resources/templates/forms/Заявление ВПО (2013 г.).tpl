# Application for admission, the form of 2013: e-mail, full name and the consents the
# admission rules of 2013 ask for.
include zayav_head.tpl
row 18
cell A:B "Электронная почта:"
cell C:I "<ЭЛПОЧТА>" line
include zayav_apps.tpl
include zayav_certs.tpl
include zayav_tests_list.tpl
include zayav_about.tpl
row 30
cell A:G "Подтверждаю одновременную подачу заявлений не более чем в пять вузов:" wrap size=9
cell H:I "" line
row 30
cell A:G "Ф.И.О. поступающего полностью:" size=9
cell H:I "<ФИО>" line wrap size=9
include zayav_sign.tpl
