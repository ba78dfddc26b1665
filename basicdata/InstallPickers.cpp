#include "basicdata/InstallPickers.h"
#include "core/forms/Pickers.h"

void installPickers()
{
    // Each picker adds its line here as it comes into being.
    Pickers::clear();
}
