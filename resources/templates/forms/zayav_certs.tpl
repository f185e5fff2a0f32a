# State-exam certificates and olympiads: the row of tags is the model of every row.
row 18
cell A:I "Сведения о результатах ЕГЭ и олимпиад:" bold
row 24
cell A:C "Предмет" bold center box wrap
cell D "Балл" bold center box
cell E "Форма" bold center box
cell F:G "Олимпиада" bold center box
cell H:I "Свидетельство (диплом)" bold center box wrap
row 24
cell A:C "<ПРЕДМ>" box wrap
cell D "<БАЛЛ>" box right
cell E "<ФОРМАИСП>" box center
cell F:G "<ОЛИМП>" box wrap size=8
cell H:I "<ДАННЫЕДОК>" box wrap size=8
