/*
 * Changes the resources of another program file in three steps: BeginUpdateResource reads the set
 * into memory, UpdateResource edits that copy, and EndUpdateResource writes it back or drops it. A
 * handle is the address of the state, listed in g_updates from the first step to the last. The
 * file is not held open in between.
 */
#include "platform/resources/ResourceUpdate.h"

#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/ResourceSection.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

struct ResourceUpdateState {
    std::string hostPath;
    ResFile file;
};

std::mutex g_updatesLock;
std::set<ResourceUpdateState*> g_updates;

// Searches the set by address without dereferencing h, so a closed or foreign handle gives
// nullptr.
ResourceUpdateState* FromHandle(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_updatesLock);
    auto it = g_updates.find(static_cast<ResourceUpdateState*>(h));
    return it == g_updates.end() ? nullptr : *it;
}

} // namespace

HANDLE BeginUpdateResource(LPCTSTR path, BOOL deleteExisting)
{
    std::unique_ptr<ResourceUpdateState> state(new ResourceUpdateState);
    if (!vel_res::HostPath(path, state->hostPath)) {
        return nullptr; // the conversion set the last error
    }
    std::vector<BYTE> res;
    DWORD err = vel_res::ReadSection(state->hostPath, res);
    if (err) {
        vel_res::SetError(err);
        return nullptr;
    }
    // A section with nothing used yet is a valid empty set, but Parse would refuse zero bytes.
    if (!res.empty() && !state->file.Parse(res.data(), res.size())) {
        vel_res::SetError(193); // ERROR_BAD_EXE_FORMAT
        return nullptr;
    }
    if (deleteExisting) state->file.Entries().clear();
    std::lock_guard<std::mutex> lock(g_updatesLock);
    // Inserted before the release, so the unique_ptr still frees the state if insert throws.
    g_updates.insert(state.get());
    return state.release();
}

BOOL UpdateResource(HANDLE update, LPCTSTR type, LPCTSTR name, WORD language, LPVOID data, DWORD size)
{
    ResourceUpdateState* state = FromHandle(update);
    if (!state) {
        vel_res::SetError(6); // ERROR_INVALID_HANDLE
        return FALSE;
    }
    ResName t, n;
    if (!type || !name || !ResName::FromArgument(type, t) || !ResName::FromArgument(name, n) ||
        (!data && size != 0)) {
        vel_res::SetError(87); // ERROR_INVALID_PARAMETER
        return FALSE;
    }
    // Deleting an entry that does not exist still returns TRUE. Non-null data with size 0 stores
    // an empty entry instead.
    if (!data) {
        state->file.Remove(t, n, language);
        return TRUE;
    }
    ResFileEntry e;
    e.type = t;
    e.name = n;
    e.language = language;
    const BYTE* p = static_cast<const BYTE*>(data);
    e.data.assign(p, p + size);
    state->file.Put(std::move(e));
    return TRUE;
}

BOOL EndUpdateResource(HANDLE update, BOOL discard)
{
    ResourceUpdateState* state = FromHandle(update);
    if (!state) {
        vel_res::SetError(6);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_updatesLock);
        // Removed from the set first, so the handle is already unknown when owner frees the state,
        // whichever way the write ends.
        g_updates.erase(state);
    }
    std::unique_ptr<ResourceUpdateState> owner(state);
    if (discard) return TRUE;
    DWORD err = vel_res::WriteSection(state->hostPath, state->file.Serialize());
    if (err) {
        vel_res::SetError(err);
        return FALSE;
    }
    return TRUE;
}
