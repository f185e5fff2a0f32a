/*
 * Entry point: the whole run and its exit code come from RunApplication.
 */
#include "app/appstart.h"

int main(int argc, char *argv[]) { return RunApplication(argc, argv); }
