// The little of a C and C++ run-time that the stub needs, in place of the compiler's own: heap
// allocation for operator new over the process heap, the library's failure handlers and the
// static initialisers. The memory routines the compiler calls are in stub_memory.cpp.
#pragma once

// Runs the initialisers the compiler collected for globals (the .ctors list), last first, as the
// C run-time's start-up would. Destructors are never run: the process ends with ExitProcess.
void RunStaticInitialisers();
