// Programming errors that the program survives but tests must catch: a use
// of an object before it was built, a wait under a lock that its waiter's
// peers take. Reported to a handler; by default a line on stderr.
#pragma once

using LProgrammingErrorHandler = void (*)(const char* what);

// Reports the error to the installed handler.
void LProgrammingError(const char* what);
// Installs a handler (null: the default) and returns the previous one.
// Tests install one that fails the test or aborts.
LProgrammingErrorHandler LSetProgrammingErrorHandler(LProgrammingErrorHandler handler);
