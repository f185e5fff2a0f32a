# Reads every cell of the active sheet as text with openpyxl in read-only mode; prints the
# seconds taken and the peak memory of the process in kilobytes.
import sys
import time

import openpyxl

start = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
ws = wb.active
cells = 0
chars = 0
for row in ws.iter_rows(values_only=True):
    for v in row:
        s = "" if v is None else str(v)
        chars += len(s)
        cells += 1
wb.close()
elapsed = time.perf_counter() - start
# The peak of this process image (VmHWM), as the other reader reports its own.
peak = 0
with open("/proc/self/status") as status:
    for line in status:
        if line.startswith("VmHWM:"):
            peak = int(line.split()[1])
print(elapsed, peak, cells, chars)
