/*
 * Keeps one global memory block per format, owned by the source, and hands out copies.
 * SetClipboard also publishes copies, so the clipboard's data does not depend on the source, which
 * is then held in g_clipboardOwner until it is replaced or flushed.
 */
#include "platform/framework/COleDataSource.h"

#include <cstring>

namespace {

// The source whose data is on the clipboard, the clipboard's to delete
// (kept to the end of the process: its blocks live in a table that static
// destruction may already have taken down).
COleDataSource* g_clipboardOwner = nullptr;

HGLOBAL CopyBlock(HGLOBAL h)
{
    std::vector<BYTE> bytes;
    if (!vel::ReadGlobalBlock(h, 0, static_cast<size_t>(-1), bytes))
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (copy && !bytes.empty()) {
        std::memcpy(GlobalLock(copy), bytes.data(), bytes.size());
        GlobalUnlock(copy);
    }
    return copy;
}

} // namespace

COleDataSource::~COleDataSource()
{
    Empty();
    // Without this, a later SetClipboard or FlushClipboard would delete the source a second time.
    if (g_clipboardOwner == this)
        g_clipboardOwner = nullptr;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void*)
{
    if (!hGlobal)
        return;
    auto found = m_cache.find(cfFormat);
    if (found != m_cache.end()) {
        // Caching the same handle again must not free it, or the map would keep a dead block.
        if (found->second != hGlobal)
            GlobalFree(found->second);
        found->second = hGlobal;
        return;
    }
    m_cache[cfFormat] = hGlobal;
}

void COleDataSource::Empty()
{
    for (auto& entry : m_cache)
        GlobalFree(entry.second);
    m_cache.clear();
}

HGLOBAL COleDataSource::CopyData(CLIPFORMAT cfFormat) const
{
    auto found = m_cache.find(cfFormat);
    return found == m_cache.end() ? nullptr : CopyBlock(found->second);
}

void COleDataSource::SetClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        // A copy passes to the clipboard only when SetClipboardData succeeds; otherwise it is
        // freed here.
        for (const auto& entry : m_cache)
            if (HGLOBAL copy = CopyBlock(entry.second))
                if (!SetClipboardData(entry.first, copy))
                    GlobalFree(copy);
        CloseClipboard();
    }
    if (g_clipboardOwner != this) {
        COleDataSource* previous = g_clipboardOwner;
        // The new owner is recorded before the old one is deleted, so the old destructor does not
        // clear it.
        g_clipboardOwner = this;
        delete previous;
    }
}

void COleDataSource::FlushClipboard()
{
    COleDataSource* owner = g_clipboardOwner;
    g_clipboardOwner = nullptr;
    delete owner;
}

COleDataSource* COleDataSource::GetClipboardOwner() { return g_clipboardOwner; }
