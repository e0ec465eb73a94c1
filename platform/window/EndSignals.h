// Requests from outside to end the program: the termination signals that a
// desktop, a terminal or a session sends (SIGTERM, SIGINT, SIGHUP). Once a
// program catches them, such a signal no longer ends the process on the spot:
// the program's handler runs on the user-interface thread at the next look at
// the message queue (PeekMessage, GetMessage and every loop built on them),
// so the program can end as it does on a close.
#pragma once

namespace vel {

using EndRequestHandler = void (*)();

// Catches the termination signals from now on; the handler is called once
// for the signals that arrived since it last ran. A null handler gives the signals back their
// default action.
void CatchEndSignals(EndRequestHandler handler);

namespace win {
// The message queue's call: runs the handler for the signals that arrived
// since the last call, if any.
void DeliverEndSignals();
} // namespace win

} // namespace vel
