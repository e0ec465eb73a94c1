#include "tools/saverfile/SaverFileBuilder.h"

#include "engine/database/AppendedData.h"
#include "engine/database/PackFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string BuildSaverFile(const std::string& program, const std::string& database, const std::string& output)
{
    std::error_code ec;
    if (!fs::is_regular_file(program, ec))
        return "no saver program at " + program;
    if (!fs::is_regular_file(database, ec))
        return "no project database at " + database;

    const std::string packed = output + ".pack";
    const std::string partial = output + ".part";
    fs::remove(packed, ec);
    fs::remove(partial, ec);
    auto fail = [&](const std::string& why) {
        fs::remove(packed, ec);
        fs::remove(partial, ec);
        return why;
    };

    int pack = PackFile(database.c_str(), packed.c_str(), PACK_DEFAULT_CHUNK, nullptr, 0, 0);
    if (pack != PACK_OK)
        return fail("packing " + database + " failed with code " + std::to_string(pack));
    if (!fs::copy_file(program, partial, fs::copy_options::overwrite_existing, ec))
        return fail("cannot copy " + program + ": " + ec.message());
    fs::permissions(partial, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                    ec);
    int append = WriteAppendedData(partial.c_str(), packed.c_str());
    if (append != APPEND_OK)
        return fail("appending the data block failed with code " + std::to_string(append));
    fs::rename(partial, output, ec);
    if (ec)
        return fail("cannot write " + output + ": " + ec.message());
    fs::remove(packed, ec);
    return std::string();
}
