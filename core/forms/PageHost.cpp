/*
 * Keeps one non-owning pointer to the registered host, null until set.
 */
#include "core/forms/PageHost.h"

namespace {
PageHost *g_host = nullptr;
}

PageHost *PageHost::instance() { return g_host; }
void PageHost::setInstance(PageHost *host) { g_host = host; }
