/*
 * Packs a reference to a material into a global memory block for dragging and turns such a block
 * back into the live object. The block holds the ID and not a pointer, so a material removed in
 * the meantime gives null instead of a stale address.
 */
#include "editor/editors/MaterialDragData.h"

#include "engine/database/CObjectData.h"
#include "engine/database/SceneLists.h"
#include "platform/kernel/Process.h"
#include "platform/window/Clipboard.h"

#include <cstring>
#include <vector>

namespace {

const char kFormatName[] = "CVelmoria Object";
const char kTag[4] = {'V', 'M', 'O', 'B'};

// Low byte first, whatever the alignment or the machine's byte order: 0x0102 is stored as 02 01 00
// 00.
DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void WriteU32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

} // namespace

UINT GetMaterialDragFormat() { return RegisterClipboardFormat(kFormatName); }

HGLOBAL MakeMaterialDragBlock(const CObjectData* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    HGLOBAL hBlock = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kMaterialDragBlockSize);
    if (hBlock == nullptr)
        return nullptr;
    BYTE* p = static_cast<BYTE*>(GlobalLock(hBlock));
    WriteU32(p + kMaterialDragIDOffset, pObject->m_nID);
    WriteU32(p + kMaterialDragProcessOffset, GetCurrentProcessId());
    std::memcpy(p + kMaterialDragTagOffset, kTag, sizeof kTag);
    GlobalUnlock(hBlock);
    return hBlock;
}

CObjectData* ReadMaterialDragBlock(HGLOBAL hBlock)
{
    std::vector<BYTE> block(kMaterialDragBlockSize);
    if (hBlock == nullptr || !vel::ReadGlobalBlock(hBlock, block.data(), block.size()))
        return nullptr;
    // IDs have meaning only within one process; another running editor may use the same ID for a
    // different material.
    if (ReadU32(block.data() + kMaterialDragProcessOffset) != GetCurrentProcessId() ||
        std::memcmp(block.data() + kMaterialDragTagOffset, kTag, sizeof kTag) != 0)
        return nullptr;
    // Bytes 12 to 1023 must still be zero, as GMEM_ZEROINIT left them. A field added to the block
    // later has to be exempted here.
    for (size_t i = kMaterialDragTagOffset + sizeof kTag; i < block.size(); ++i)
        if (block[i] != 0)
            return nullptr;
    const DWORD nID = ReadU32(block.data() + kMaterialDragIDOffset);
    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
        CObjectData* pObject = static_cast<CObjectData*>(g_ObjectList[i]);
        if (pObject != nullptr && pObject->m_nID == nID)
            return pObject;
    }
    return nullptr;
}
