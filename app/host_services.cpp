/*
 * Keeps one unowned pointer to the installed services, which must outlive its use here; null
 * selects the default.
 */
#include "app/host_services.h"

namespace numberzoo {

namespace {

HostServices* g_installed = nullptr;

}  // namespace

HostServices& hostServices() { return g_installed ? *g_installed : defaultHostServices(); }

void setHostServices(HostServices* services) { g_installed = services; }

}  // namespace numberzoo
