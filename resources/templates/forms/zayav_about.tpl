# Education, languages, benefits, work, parents, hostel, the applicant's acknowledgements.
row 24
cell A:B "Образование:"
cell C:E "<ВИДПО>" line wrap
cell F:G "Год окончания:" right
cell H:I "<ГОДОКОНЧ>" line center
row 24
cell A:B "Документ об образовании:" wrap
cell C:D "<ДОКУМЕНТОБР>" line wrap
cell E "серия" right
cell F "<СЕРИЯДО>" line center
cell G "№" right
cell H:I "<НОМЕРДО>" line center
row 24
cell A:B "Кем выдан:"
cell C:I "<КЕМВЫДАН>" line wrap
row 18
cell A:B "Иностранный язык:"
cell C:E "<ИНЯЗЫК>" line
cell F:G "Льгота:" right
cell H:I "<ЛЬГОТА>" line wrap
row 18
cell A:B "Документ на льготу:"
cell C:I "<ДОКНАЛЬГОТЫ>" line
row 24
cell A:B "Место работы, должность:" wrap
cell C:I "<РАБОТА>" line wrap
row 18
cell A:B "Стаж работы:"
cell C "<СТАЖЛЕТ>" line center
cell D "лет" left
cell E "<СТАЖМЕС>" line center
cell F "мес." left
row 24
cell A:B "Отец (Ф.И.О., место работы):" wrap
cell C:E "<ФИООТЕЦ>" line wrap
cell F:I "<РАБОТАОТЕЦ>" line wrap
row 24
cell A:B "Мать (Ф.И.О., место работы):" wrap
cell C:E "<ФИОМАТЬ>" line wrap
cell F:I "<РАБОТАМАТЬ>" line wrap
row 8
row 18
cell A:E "В общежитии нуждаюсь:"
cell F "да" right
cell G "<ОБЩДА>" box center bold
cell H "нет" right
cell I "<ОБЩНЕТ>" box center bold
row 18
cell A:E "Высшее профессиональное образование получаю впервые:"
cell F "да" right
cell G "<ВПЕРВЫЕДА>" box center bold
cell H "нет" right
cell I "<ВПЕРВЫЕНЕТ>" box center bold
row 8
row 24
cell A:G "С лицензией на право ведения образовательной деятельности, свидетельством о государственной аккредитации, уставом и правилами приема ознакомлен(а):" wrap size=9
cell H:I "<УСТАВЛИЦОЗНАК>" line center
row 24
cell A:G "С датой представления подлинника документа об образовании ознакомлен(а):" wrap size=9
cell H:I "<ДАТАОРИГОЗНАК>" line center
row 24
cell A:G "Согласен(на) на обработку моих персональных данных:" wrap size=9
cell H:I "<СОГЛОБРДАННЫХ>" line center
