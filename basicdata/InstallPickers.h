#pragma once

// Registers the selection dialogs of basicdata behind core's picker seam (Pickers).
void installPickers();
