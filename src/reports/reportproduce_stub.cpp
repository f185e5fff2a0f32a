#include "reports/reportproduce.h"

// Stand-ins until the reports are built.
void ProduceColZayvReport() {}
void ProduceEgeReport() {}
void ProduceRezIspReport() {}
void ProduceItogiReport() {}
void ProduceColmReport() {}
void ProduceReitingReport() {}
void ProducePolReport() {}
void ProduceVozrastReport() {}
