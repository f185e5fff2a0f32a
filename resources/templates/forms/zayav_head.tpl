# Heading of the application: to whom, registration number, the applicant, identity document.
columns A=9 B:I=10.5
row 40
cell A:I "<КОМУ>" right wrap top
row 18
cell F:G "Регистрационный №" right
cell H:I "<РЕГНОМЕР>" line center bold
row 8
row 24
cell A:I "ЗАЯВЛЕНИЕ" bold size=14 center
row 18
cell A "от" right
cell B:C "<ФАМИЛИЯ>" line center
cell D:E "<ИМЯ>" line center
cell F:H "<ОТЧЕСТВО>" line center
row 11
cell B:C "(фамилия)" size=7 center top
cell D:E "(имя)" size=7 center top
cell F:H "(отчество)" size=7 center top
row 18
cell A:B "Дата рождения:"
cell C:D "<ДАТАРОЖД>" line left
cell E:F "Место рождения:" right
cell G:I "<МЕСТОРОЖД>" line wrap
row 18
cell A:B "Гражданство:"
cell C:D "<ГРАЖДАНСТВО>" line
cell E:F "Телефон:" right
cell G:I "<ТЕЛЕФОН>" line
row 24
cell A:B "Адрес проживания:"
cell C:I "<АДРЕС>" line wrap
row 24
cell A:B "Документ, удостоверяющий личность:" wrap
cell C:D "<УДОСТЛИЧН>" line wrap
cell E "серия" right
cell F "<СЕРИЯУЛ>" line center
cell G "№" right
cell H:I "<НОМЕРУЛ>" line center
row 24
cell A:B "Дата выдачи:"
cell C:D "<ДАТАУЛ>" line left
cell E "кем выдан:" right
cell F:I "<КЕМВЫДАНУЛ>" line wrap
