// Stands in for the service configuration conversion until it comes with its own source file.
#include "Uninstall/PackageWorkers.h"

namespace Morv {

bool ZelboBaseQpv::convertServiceConfiguration() { return true; }

}  // namespace Morv
