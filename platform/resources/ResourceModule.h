// A loaded set of resources (the running program's or another program
// file's) and the index that the lookup functions hand out entries of.
#pragma once

#include "platform/resources/ResFile.h"
#include "platform/resources/Resources.h"

#include <vector>

struct VelResourceModule {
    ResFile file;
    std::vector<VelResourceEntry> entries; // parallel to file.Entries()

    bool Load(const BYTE* res, size_t size);
    void Index();
    // language < 0: the preferred order of FindResource.
    HRSRC Find(const ResName& type, const ResName& name, int language) const;
    const ResFileEntry* Source(HRSRC r) const;
    static VelResourceModule* FromHandle(HMODULE module);
};

namespace vel_res {
void SetError(DWORD error);
// The buffer GetFileVersionInfo fills from a raw version block: the block,
// then room for the code-page-932 copies VerQueryValue makes of its texts.
void MakeVersionBuffer(const BYTE* raw, size_t size, std::vector<BYTE>& block);
}
