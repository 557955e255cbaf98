#pragma once
#include <string>
#include <vector>

namespace tarvo {

// One audio channel of the plug-in. The instrument always renders into double buffers; a port
// points its entry of the core's pointer array either at host memory or at its own scratch.
struct ChannelPort {
    bool connected = false;
    double** entry = nullptr;          // this port's slot in the input or output pointer array
    float* hostFloats = nullptr;       // output ports: the host buffer of the current block
    std::vector<double> scratch;       // block-size frames
    std::string label;
};

} // namespace tarvo
