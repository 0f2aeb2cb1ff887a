#pragma once

// The gallery's decoded pictures, most recently used first, within a fixed
// number of bytes: scrolling a full wardrobe end to end keeps at most this
// much, and a picture pushed out is decoded again when its cell is shown.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/gallery/GalleryPicture.h"

// About 350 cell pictures (48,000 bytes each): some twenty screens of the
// page, so scrolling back and forth draws from memory, while a full wardrobe
// scrolled end to end adds no more than this to the editor's memory. A
// picture pushed out costs about a millisecond to make again.
inline constexpr std::size_t kGalleryCacheBytes = 16u * 1024 * 1024;

class ThumbnailCache
{
public:
    explicit ThumbnailCache(std::size_t maxBytes = kGalleryCacheBytes) : m_maxBytes(maxBytes) {}
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The picture kept for the slot, when it was made from a text with this
    // fingerprint; it becomes the most recently used. Null otherwise. The
    // pointer is good until the next Insert, Retain or Clear.
    const GalleryPicture* Find(std::string_view key, std::uint64_t fingerprint);

    // Keeps the picture (a failed one too, so it is not decoded again) and
    // drops the least recently used ones beyond the budget; the new one stays
    // even when it alone is over it. Returns the kept picture, good as above.
    const GalleryPicture& Insert(std::string_view key, std::uint64_t fingerprint, GalleryPicture picture);

    // Drops the pictures of slots that are not among `keys` (deleted or
    // renamed ones, or another file's).
    void Retain(const std::unordered_set<std::string>& keys);
    void Clear();

    // What the kept pictures and their keys take, as counted against the budget.
    std::size_t Bytes() const { return m_bytes; }
    std::size_t Count() const { return m_entries.size(); }
    std::size_t MaxBytes() const { return m_maxBytes; }

private:
    struct Entry
    {
        std::string key;
        std::uint64_t fingerprint = 0;
        GalleryPicture picture;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>;

    void Erase(Entries::iterator entry);

    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    Entries m_entries; // most recently used first
    // Keys point into the entries, which a list never moves.
    std::unordered_map<std::string_view, Entries::iterator> m_index;
};
