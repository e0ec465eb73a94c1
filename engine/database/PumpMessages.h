// Dispatches the messages waiting in the thread's queue.
#pragma once

// Removes and dispatches every waiting message until the queue is empty, then
// returns. A quit met on the way ends the pump and stays posted, so the loop
// around it ends too.
void PumpMessages();
