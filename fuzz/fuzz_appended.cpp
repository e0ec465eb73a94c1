// Feeds arbitrary bytes as a program file to the appended-block reader, then
// unpacks what it extracted, as the saver does.
#include "engine/database/AppendedData.h"
#include "engine/database/PackFile.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string program = fuzz::Path("program.scr"), payload = fuzz::Path("payload.dlh"),
                      database = fuzz::Path("database.ddh");
    fuzz::WriteFile(program, data, size);
    if (ExtractAppendedPayload(program.c_str(), payload.c_str()) == APPEND_OK)
        UnpackFile(payload.c_str(), database.c_str(), nullptr, 0, 100);
    std::remove(program.c_str());
    std::remove(payload.c_str());
    std::remove(database.c_str());
    return 0;
}
