# Application for admission with the extract of the enrolment order of the application
# chosen on the applications tab (the first by priority when none is chosen).
include zayav_head.tpl
include zayav_apps.tpl
include zayav_certs.tpl
include zayav_tests_list.tpl
include zayav_about.tpl
include zayav_sign.tpl
row 12
row 18
cell A:I "ВЫПИСКА ИЗ ПРИКАЗА О ЗАЧИСЛЕНИИ" bold center
row 18
cell A:B "Поступающий:"
cell C:I "<ФИО>" line bold
row 30
cell A:B "Направление подготовки:" wrap
cell C:I "<ЗАЯВНАПР>" line wrap
row 18
cell A:B "Профиль:"
cell C:I "<ЗАЯВПРОФИЛЬ>" line
row 18
cell A:B "Квалификация:"
cell C:D "<ЗАЯВКВАЛ>" line
cell E:F "Форма обучения:" right
cell G:I "<ЗАЯВФОРМА>" line
row 18
cell A:B "Основа обучения:"
cell C:I "<ЗАЯВФИН>" line
row 18
cell A:B "Приказ №"
cell C:D "<ПРИКАЗНОМЕР>" line center
cell E "от" right
cell F:G "<ПРИКАЗДАТА>" line center
row 30
cell A "Итог:"
cell B:I "<ПРИКАЗИТОГ>" wrap bold
