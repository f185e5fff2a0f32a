# Entrance tests in one line.
row 8
row 30
cell A:B "Вступительные испытания:" wrap
cell C:I "<ВСТУПИТИСПЫТ>" line wrap
