// Hand-made record files for table tests: records are lists of typed
// fields, tables are named lists of records, and the file is their bytes in
// the engine's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recordfile {

inline std::string U32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// One field as it is stored.
inline std::string L(int32_t v) { return U32(uint32_t(v)); }
inline std::string T(const std::string& text) { return U32(uint32_t(text.size() + 1)) + text + '\0'; }
inline std::string B(const std::string& bytes) { return U32(uint32_t(bytes.size())) + bytes; }

inline std::string Record(const std::vector<std::string>& fields)
{
    std::string body;
    for (const std::string& f : fields)
        body += f;
    return U32(uint32_t(body.size() + 4)) + body;
}

struct Table {
    std::string name;
    std::vector<std::string> records;
    bool marked = true;   // the area has held a record
};

inline std::string File(const std::vector<Table>& tables)
{
    std::string head = U32(0x11117777) + U32(uint32_t(tables.size()));
    std::string areas;
    for (const Table& t : tables) {
        std::string area = t.marked ? U32(0x12357788) : "";
        for (const std::string& r : t.records)
            area += r;
        std::string name = t.name;
        name.resize(48, '\0');
        head += name + U32(uint32_t(area.size())) + U32(uint32_t(t.records.size()));
        areas += area;
    }
    return head + areas;
}

} // namespace recordfile
