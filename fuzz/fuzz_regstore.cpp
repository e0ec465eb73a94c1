// Profile store files from outside (a store another program or a person
// edited): parsed, written back and parsed again to the same text.
#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    vel_registry::RegKey root;
    if (!vel_registry::Parse(text, root)) return 0;
    std::string once = vel_registry::Serialise(root);
    vel_registry::RegKey again;
    if (!vel_registry::Parse(once, again) || vel_registry::Serialise(again) != once) std::abort();
    return 0;
}
