/*
 * Copies a face name into the fixed buffer, cut to 31 bytes and always terminated; a null name
 * leaves the face empty.
 */
#include "editor/TextStyle.h"

#include <cstddef>

namespace tarvo {

void TextStyle::SetFace(const char* name) {
    size_t length = 0;
    if (name)
        for (; length < sizeof face - 1 && name[length] != '\0'; ++length)
            face[length] = name[length];
    face[length] = '\0';
}

} // namespace tarvo
