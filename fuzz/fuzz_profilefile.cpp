// A profile store file from outside (left by another program, damaged, or
// edited by hand) loaded through the store: read, walked, changed and
// written, then read again by a second store, which must see the change.
// A file that could not be read is set aside, never overwritten.
#include "platform/kernel/Kernel.h"
#include "platform/registry/RegistryStore.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

size_t Walk(const vel_registry::RegKey& key, int depth)
{
    size_t n = key.values.size();
    for (const vel_registry::RegValue& v : key.values)
        n += v.data.size() + v.name.size();
    if (depth < 64)
        for (const auto& sub : key.subKeys)
            n += Walk(*sub.second, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x40000)
        return 0;
    const std::string file = fuzz::Path("profile.reg");
    fuzz::WriteFile(file, data, size);

    vel_registry::RegistryStore store(file);
    const vel_registry::RegKey* root = nullptr;
    if (store.Read(root) != ERROR_SUCCESS || root == nullptr)
        std::abort();
    volatile size_t walked = Walk(*root, 0);
    (void)walked;

    LONG r = store.Change([](vel_registry::RegKey& top, bool& changed) {
        std::unique_ptr<vel_registry::RegKey>& sub = top.subKeys[vel_registry::Fold("Fuzz")];
        if (!sub) {
            sub.reset(new vel_registry::RegKey);
            sub->name = "Fuzz";
        }
        vel_registry::RegValue* v = sub->Value("Written");
        if (v == nullptr) {
            sub->values.push_back(vel_registry::RegValue{"Written", 4, {}});
            v = &sub->values.back();
        }
        v->type = 4;
        v->data = {1, 2, 3, 4};
        changed = true;
        return LONG(ERROR_SUCCESS);
    });
    if (r == ERROR_SUCCESS) {
        vel_registry::RegistryStore again(file);
        const vel_registry::RegKey* reread = nullptr;
        if (again.Read(reread) != ERROR_SUCCESS || reread == nullptr)
            std::abort();
        vel_registry::RegKey* sub = reread->Sub("fuzz");
        vel_registry::RegValue* v = sub ? sub->Value("Written") : nullptr;
        if (v == nullptr || v->data.size() != 4 || v->data[3] != 4)
            std::abort();
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Folder(), ec))
        std::filesystem::remove(entry.path(), ec);
    return 0;
}
