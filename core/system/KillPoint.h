#pragma once

// A named step of a long operation. When $VARNEL_KILL_AT names it, the process dies there
// at once (SIGKILL), so a test can show what a killed run leaves and what the next run does.
void killPoint(const char *step);
