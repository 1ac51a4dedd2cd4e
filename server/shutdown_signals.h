#pragma once

// Ends the event loop with QCoreApplication::quit() when the process is asked to stop, so that
// it shuts down as after a normal quit: destructors run and the database is closed with its
// WAL checkpointed, instead of the process dying in the middle of a write.
//
// POSIX: SIGTERM (also what a desktop session sends its programs as it ends), SIGINT (Ctrl+C)
// and SIGHUP (the terminal or session is gone). Windows: Ctrl+C and Ctrl+Break, closing the
// console, logging off and shutting down; the system waits while the program finishes.
//
// Call once, after the application object exists.
void quitOnShutdownSignals();
