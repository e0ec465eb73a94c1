/*
 * Answers format queries and data requests from either an attached COleDataSource or the
 * clipboard. The two exclude each other because attaching one resets the other; with neither,
 * queries give FALSE and requests give null.
 */
#include "platform/framework/COleDataObject.h"

#include "platform/framework/COleDataSource.h"

#include <cstring>

BOOL COleDataObject::AttachClipboard()
{
    m_source = nullptr;
    m_clipboard = true;
    return TRUE;
}

void COleDataObject::Release()
{
    m_source = nullptr;
    m_clipboard = false;
}

void COleDataObject::AttachSource(const COleDataSource* source)
{
    m_source = source;
    m_clipboard = false;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, void*)
{
    if (m_source)
        return m_source->HasFormat(cfFormat) ? TRUE : FALSE;
    if (m_clipboard)
        return IsClipboardFormatAvailable(cfFormat);
    return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, void*)
{
    if (m_source)
        return m_source->CopyData(cfFormat);
    if (!m_clipboard || !OpenClipboard(nullptr))
        return nullptr;
    HGLOBAL copy = nullptr;
    // The clipboard keeps ownership of its block, so the bytes are copied out while it is open and
    // the caller gets a separate block to free.
    std::vector<BYTE> bytes;
    if (vel::ReadGlobalBlock(GetClipboardData(cfFormat), 0, static_cast<size_t>(-1), bytes)) {
        copy = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (copy && !bytes.empty()) {
            std::memcpy(GlobalLock(copy), bytes.data(), bytes.size());
            GlobalUnlock(copy);
        }
    }
    CloseClipboard();
    return copy;
}
