// How the saver ends when asked from outside, and how the child leaves.
#pragma once

// From now on the termination signals (a session's SIGTERM or SIGHUP, a
// terminal's SIGINT) end the saver as a close does: the start-up is
// cancelled, the running window is closed, and the process ends through its
// normal clean-up with exit code 0.
void CatchSaverEndSignals();

// The request itself, on the user-interface thread.
void EndSaverOnRequest();

// What a child saver gives back before it leaves at once: its temporary
// files (the cleanup list is run and deleted). Its kernel names go with the
// process.
void ReleaseChildTempFiles();
