#pragma once

// The reports themselves, run after their command's question was answered Yes.
void ProduceColZayvReport();
void ProduceEgeReport(); // asks the intake year and the discipline first
void ProduceRezIspReport();
void ProduceItogiReport();
void ProduceColmReport();
void ProduceReitingReport();
void ProducePolReport();
void ProduceVozrastReport();
