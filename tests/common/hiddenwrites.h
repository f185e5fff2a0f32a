#pragma once

// Makes the running test fail when a printout writes a value into a cell that a merge
// covers: the workbook layer refuses it with a warning, and the text would be lost on paper.
// Called from init(), it holds for each test function.
void FailOnHiddenCellWrites();
