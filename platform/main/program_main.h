// The program's whole run once main has started: the Qt application on the
// platform the environment names, the application object's start-up, loop
// and exit. The shipped main calls only this; a test program may first put
// a simulated unit in place in the same process and then call it too.
#pragma once

int PlatformProgramMain(int argc, char** argv);
