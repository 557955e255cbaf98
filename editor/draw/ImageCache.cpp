#include "editor/draw/ImageCache.h"

#include <mutex>
#include <vector>

namespace tarvo {

namespace {

struct CachedImage {
    int id;
    std::unique_ptr<Bitmap> bitmap;
};

// Shared by every editor in the process. A function-local static, so it is made on first use and
// destroyed, with every bitmap in it, when the library is unloaded.
struct ImageCache {
    std::mutex lock;
    std::vector<CachedImage> images;

    Bitmap* Find(int id) const {
        for (const CachedImage& image : images)
            if (image.id == id)
                return image.bitmap.get();
        return nullptr;
    }
};

ImageCache& TheImageCache() {
    static ImageCache cache;
    return cache;
}

} // namespace

Bitmap* FindCachedImage(int id) {
    ImageCache& cache = TheImageCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.Find(id);
}

Bitmap* StoreCachedImage(int id, std::unique_ptr<Bitmap> bitmap) {
    if (!bitmap)
        return FindCachedImage(id);
    ImageCache& cache = TheImageCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (Bitmap* stored = cache.Find(id))
        return stored;
    cache.images.push_back({id, std::move(bitmap)});
    return cache.images.back().bitmap.get();
}

} // namespace tarvo
