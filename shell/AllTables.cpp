#include "shell/AllTables.h"
#include "core/Schema.h"
#include "shell/ShellTables.h"

void declareAccountSetSchema()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Schema::registerDeclarer(declareShellTables);
    Schema::declareAll();
}
