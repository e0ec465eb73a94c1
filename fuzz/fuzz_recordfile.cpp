// Feeds arbitrary bytes to the record-file engine as a database file and
// runs every kind of operation on it.
#include "engine/database/CTableSet.h"
#include "engine/database/TempFiles.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <string>

namespace {

class FuzzTable : public CTableSet {
public:
    int Open(const std::string& path, const char* table)
    {
        static const UINT types[] = {fieldLong, fieldText, fieldBinary, fieldLong};
        void* const fields[] = {&m_lID, &m_strName, &m_Blob, &m_lValue};
        return BindFields(path.c_str(), table, 4, types, fields);
    }
    LONG m_lID = 0;
    CString m_strName;
    CByteArray m_Blob;
    LONG m_lValue = 0;
};

template <class F>
void Guarded(F f)
{
    try {
        f();
    } catch (CException* e) {
        e->Delete();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_TempDir = fuzz::Folder().c_str();
    if (size == 0)
        return 0;
    // The first byte picks one of the table names, so that inputs can reach
    // later directory entries and prefix matches; the file is the rest, so
    // its magic is free of the choice.
    static const char* const names[] = {"[T]", "[", "", "[オブジェクト　テーブル]"};
    const char* name = names[data[0] % 4];
    const std::string path = fuzz::Path("input.lll");
    fuzz::WriteFile(path, data + 1, size - 1);

    FuzzTable t;
    Guarded([&] { t.Open(path, name); });
    Guarded([&] {
        int steps = 0;
        for (t.MoveFirst(); !t.IsEOF() && steps < 1000; t.MoveNext())
            ++steps;
    });
    Guarded([&] {
        if (t.FindText(1, "a"))
            t.FindTextNext(0, nullptr);
    });
    Guarded([&] { t.SeekID(1); });
    Guarded([&] {
        t.Edit();
        t.m_strName = "edited";
        t.m_Blob.SetSize(3);
        t.Update();
    });
    Guarded([&] {
        t.AddNew();
        t.m_lID = 99;
        t.Update();
    });
    Guarded([&] {
        t.SeekID(0);
        t.Delete();
    });
    Guarded([&] {
        FuzzTable other;
        other.Open(path, "[U]");
        other.MoveFirst();
    });
    return 0;
}
