// Ending the message loop from the display's error report.
#pragma once

// Posts the quit message (the window layer's; a program without one only
// records it, see DDTestQuitCount).
void PostQuitMessage(int nExitCode);
// How often the quit message was posted where no window layer takes it.
int DDTestQuitCount();
