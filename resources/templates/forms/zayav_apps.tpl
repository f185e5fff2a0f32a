# Directions applied for, by priority: each application takes a row, the row below it
# stays empty; five applications have their rows, more get rows copied in.
row 8
row 24
cell A:I "Прошу допустить меня к участию в конкурсе по следующим направлениям подготовки (специальностям):" wrap
row 24
cell A:E "Направление подготовки (специальность)" bold center box wrap
cell F:G "Основа обучения" bold center box wrap
cell H:I "Форма обучения" bold center box wrap
row 18
cell A:E "<НАПРПОДГ>" line wrap
cell F:G "<ВИДФИН>" line center wrap
cell H:I "<ФОРМАОБУЧ>" line center wrap
row 4
row 18
cell A:E "" line wrap
cell F:G "" line center wrap
cell H:I "" line center wrap
row 4
row 18
cell A:E "" line wrap
cell F:G "" line center wrap
cell H:I "" line center wrap
row 4
row 18
cell A:E "" line wrap
cell F:G "" line center wrap
cell H:I "" line center wrap
row 4
row 18
cell A:E "" line wrap
cell F:G "" line center wrap
cell H:I "" line center wrap
row 4
