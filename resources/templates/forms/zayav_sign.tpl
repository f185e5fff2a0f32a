# Signatures and the date of the application (the last row is marked in column A).
row 12
row 18
cell A:E "Ответственный секретарь приемной комиссии:"
cell F:G "" line
cell H:I "<ОТВЕТСЕКРЕТАРЬ>" center
row 18
cell A "Дата:" left
cell B "<ЧИСЛО>" line center
cell C "<МЕС>" line center
cell D "<ГОД>" line center
cell E "г." left
cell F "Подпись:" right
cell G:I "" line
