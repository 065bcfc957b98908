// The program's main.
#include "platform/main/program_main.h"

int main(int argc, char** argv) { return PlatformProgramMain(argc, argv); }
