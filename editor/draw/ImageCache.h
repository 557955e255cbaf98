#pragma once
// The process-wide cache of skin images, shared by every editor of every instance. Each lookup
// and insertion holds the cache's lock; cached bitmaps are never changed after insertion and
// live until the library is unloaded. Any thread.

#include "editor/draw/Bitmap.h"

#include <memory>

namespace tarvo {

// The bitmap stored under resource `id`, or null.
Bitmap* FindCachedImage(int id);
// Stores `bitmap` under `id` and returns it; when another editor stored one first, that one is
// kept, `bitmap` is dropped and the stored one returned.
Bitmap* StoreCachedImage(int id, std::unique_ptr<Bitmap> bitmap);

} // namespace tarvo
