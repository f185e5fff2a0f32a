#pragma once

// Large blocks freed by the program kept for its next ones instead of handed back to the
// system: a campaign's lists, placements and judgements allocate and free blocks of megabytes
// at every step, and each fresh page the system hands out costs a fault on first touch,
// which made a sort of 200,000 rows a third slower. Called once, first thing in the program.
void KeepFreedMemory();
