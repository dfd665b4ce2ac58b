// Autosave copies (".bkpsp") through the project loader, which takes them as projects without a name
// of their own (see FuzzProject.cpp).
#define TM_FUZZ_PROJECT_FILE "input.bkpsp"
#include "FuzzProject.cpp"  // NOLINT: the project target on another kind of file
