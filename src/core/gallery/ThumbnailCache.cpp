/*
 * Keeps decoded pictures in a list ordered by use, newest at the front, with a hash map from each
 * key to its list node, and evicts from the list's tail once the counted bytes pass the budget.
 * Find and Insert both leave their entry at the front. Erase is the one path that removes an
 * entry, and it updates the map, the list and m_bytes together so the three stay in step.
 */
#include "core/gallery/ThumbnailCache.h"

#include <iterator>
#include <utility>

namespace {
// A list node, a map node and their bookkeeping, roughly.
constexpr std::size_t kEntryOverhead = 160;
} // namespace

const GalleryPicture* ThumbnailCache::Find(std::string_view key, std::uint64_t fingerprint)
{
    const auto found = m_index.find(key);
    // An entry whose fingerprint differs stays where it is; the next Insert for that key replaces
    // it.
    if (found == m_index.end() || found->second->fingerprint != fingerprint)
        return nullptr;
    // Splicing within one list relinks the node without moving it, so the map's iterator and its
    // string_view key stay valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return &found->second->picture;
}

const GalleryPicture& ThumbnailCache::Insert(std::string_view key, std::uint64_t fingerprint,
                                             GalleryPicture picture)
{
    const auto found = m_index.find(key);
    if (found != m_index.end())
        Erase(found->second);

    Entry entry;
    entry.key = std::string(key);
    entry.fingerprint = fingerprint;
    entry.bytes = picture.rgb.capacity() + entry.key.capacity() + kEntryOverhead;
    entry.picture = std::move(picture);
    m_entries.push_front(std::move(entry));
    const Entries::iterator added = m_entries.begin();
    // The view is made from the key inside the list node, never from the caller's key, whose
    // storage need not outlive the call.
    m_index.emplace(std::string_view(added->key), added);
    m_bytes += added->bytes;

    // The loop stops at the new entry, so a single picture over the budget empties the rest of the
    // cache and is kept anyway.
    while (m_bytes > m_maxBytes && std::prev(m_entries.end()) != added)
        Erase(std::prev(m_entries.end()));
    return added->picture;
}

void ThumbnailCache::Retain(const std::unordered_set<std::string>& keys)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        // Taken before Erase, which invalidates `entry`.
        const auto next = std::next(entry);
        if (keys.find(entry->key) == keys.end())
            Erase(entry);
        entry = next;
    }
}

void ThumbnailCache::Clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

void ThumbnailCache::Erase(Entries::iterator entry)
{
    m_index.erase(std::string_view(entry->key));
    m_bytes -= entry->bytes;
    m_entries.erase(entry);
}
