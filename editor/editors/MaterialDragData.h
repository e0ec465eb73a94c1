// The "CVelmoria Object" block of a material dragged out of the materials
// list: 1024 bytes of zero-initialised global memory that name the material
// by its ID, with the process that made the block. Only a block of exactly
// that size, made by this process, that names a material of g_ObjectList
// stands for a material; anything else offered under the name is refused.
#pragma once

#include "platform/core/Types.h"
#include "platform/kernel/GlobalMemory.h"

class CObjectData;

// Layout of the block.
enum : DWORD {
    kMaterialDragBlockSize = 1024,
    kMaterialDragIDOffset = 0,        // u32: the material's ID
    kMaterialDragProcessOffset = 4,   // u32: the process that made the block
    kMaterialDragTagOffset = 8,       // the 4 bytes "VMOB"
};

// The registered clipboard format "CVelmoria Object".
UINT GetMaterialDragFormat();
// A new block naming the material; null without memory.
HGLOBAL MakeMaterialDragBlock(const CObjectData* pObject);
// The live material of g_ObjectList that the block names, or null.
CObjectData* ReadMaterialDragBlock(HGLOBAL hBlock);
