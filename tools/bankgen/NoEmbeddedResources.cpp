// The generator runs before the library's resources exist: it links the platform code with an
// empty resource table, so the instrument it builds starts without a factory bank.

#include "platform/linux/EmbeddedResources.h"

namespace tarvo::platform {

const EmbeddedResource kEmbeddedResources[1] = {{"", "", nullptr, 0}};
const size_t kEmbeddedResourceCount = 0;

} // namespace tarvo::platform
