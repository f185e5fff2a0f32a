# Entrance tests: one subject a row, from the tag down.
row 8
row 18
cell A:I "Прошу допустить меня к вступительным испытаниям по предметам:" bold
row 16
cell B:I "<ВСТУПИТИСПЫТ>"
row 16
cell B:I ""
row 16
cell B:I ""
row 16
cell B:I ""
