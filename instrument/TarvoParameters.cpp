#include "instrument/Tarvo.h"

namespace tarvo {

// Placeholder until the parameter table is written.
void Tarvo::DefineParameters() {}

} // namespace tarvo
