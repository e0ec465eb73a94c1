// Project globals that the scene model reads. They are filled from the
// project's settings row when a project opens; until then they hold the
// defaults of a project without settings.
#pragma once

// Milliseconds per frame (1000 / frames per second; 20 frames per second
// by default).
extern double g_dFrameTime;
