#pragma once
// The process-wide font cache, shared by every editor of every instance: fonts keyed by size,
// orientation, style and face name, made once and never changed afterwards. Lookups and
// insertions hold the cache's lock; the fonts live until the library is unloaded.

#include "editor/TextStyle.h"
#include "editor/draw/Font.h"

#include <memory>

namespace tarvo {

CachedFont* FindCachedFont(const TextStyle& style);
// Stores `font` for `style`'s key and returns it; an equal key stored first wins (and is returned).
CachedFont* StoreCachedFont(std::unique_ptr<CachedFont> font, const TextStyle& style);

// The style's font: the one it remembers, else the cached one for its key, else a new font made
// from the style (cell height = size, weight 700 when bold, italic, quality, face), cached and
// remembered in the style. Null when the system refuses the font (text is then not drawn).
CachedFont* FontForStyle(TextStyle& style);

} // namespace tarvo
