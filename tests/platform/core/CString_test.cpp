/*
 * Checks CString with an emphasis on code page 932, where the second byte of a character can equal
 * an ASCII character such as a backslash. Searching and editing must step through whole
 * characters, or they would match or cut inside one. The remaining tests cover clamping of
 * indexes, formatting, embedded NULs, direct buffer access, comparison and the replaceable string
 * loader. Positions and lengths are counted in bytes throughout.
 */
#include "platform/core/CString.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// "表" and "ソ" end in the byte '\\'; "ア" ends in 'A'.
const char kHyo[] = "\x95\x5C";
const char kSo[] = "\x83\x5C";
const char kA[] = "\x83\x41";

CString S(const std::string& s) { return CString(s.data(), static_cast<int>(s.size())); }

} // namespace

TEST(CString, LiteralsAreTheExpectedBytes)
{
    EXPECT_EQ(CString("表"), CString(kHyo));
    EXPECT_EQ(CString("ソ"), CString(kSo));
    EXPECT_EQ(CString("ア"), CString(kA));
}

TEST(CString, SearchesNeverMatchATrailByte)
{
    // Byte positions: "dir" is 0 to 2, 表 is 3 and 4, the real backslash is 5, ソ is 6 and 7, the
    // dot is 8. Bytes 4 and 7 also hold the backslash value and must be skipped.
    CString path = S(std::string("dir") + kHyo + "\\" + kSo + ".txt");  // dir表\ソ.txt
    EXPECT_EQ(path.Find('\\'), 5);
    EXPECT_EQ(path.Find('\\', 3), 5);
    EXPECT_EQ(path.Find('\\', 6), -1);
    EXPECT_EQ(path.Find("\\"), 5);
    EXPECT_EQ(path.Find(CString(kSo) + ".t"), 6);
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(path.FindOneOf("\\."), 5);
    EXPECT_EQ(CString(kHyo).ReverseFind('\\'), -1);

    // The bytes are 83 41 41. The 41 at index 1 belongs to ア, so the letter is found at 2.
    CString letters = S(std::string(kA) + "A");
    EXPECT_EQ(letters.Find('A'), 2);
    EXPECT_EQ(letters.Find("A"), 2);
    EXPECT_EQ(letters.Find("A", 3), -1);
    EXPECT_EQ(letters.Find('A', 100), -1);
    EXPECT_EQ(letters.Find(""), -1);
}

TEST(CString, EditsKeepDoubleByteCharactersWhole)
{
    // Six bytes, with real backslashes at 2 and 5 and trail bytes of the same value at 1 and 4.
    CString s = S(std::string(kHyo) + "\\" + kSo + "\\");
    CString r = s;
    EXPECT_EQ(r.Replace('\\', '/'), 2);
    EXPECT_EQ(r, S(std::string(kHyo) + "/" + kSo + "/"));
    r = s;
    EXPECT_EQ(r.Remove('\\'), 2);
    EXPECT_EQ(r, S(std::string(kHyo) + kSo));
    r = s;
    EXPECT_EQ(r.Replace("\\", "//"), 2);
    // Two backslashes each become two slashes, so six bytes grow to eight.
    EXPECT_EQ(r.GetLength(), 8);

    r = S(std::string(kHyo) + kSo);
    // The string ends in ソ, whose last byte looks like a backslash. Trimming it would leave half a
    // character behind.
    r.TrimRight('\\');
    EXPECT_EQ(r.GetLength(), 4);
    r.TrimRight("\\");
    EXPECT_EQ(r.GetLength(), 4);
    r = s;
    r.TrimRight("\\");
    EXPECT_EQ(r, S(std::string(kHyo) + "\\" + kSo));

    EXPECT_EQ(s.SpanExcluding("\\"), CString(kHyo));
    EXPECT_EQ(s.SpanIncluding(kHyo), CString(kHyo));
    EXPECT_EQ(CString("abcx").SpanIncluding("cba"), "abc");

    r = S(std::string(kA) + "aB");
    r.MakeLower();
    EXPECT_EQ(r, S(std::string(kA) + "ab"));
    r.MakeUpper();
    EXPECT_EQ(r, S(std::string(kA) + "AB"));
    EXPECT_EQ(r.CompareNoCase(S(std::string(kA) + "ab")), 0);
    // These two characters differ just as "A" and "a" do in their second byte. Folding case byte
    // by byte would wrongly make them equal.
    EXPECT_NE(CString(kA).CompareNoCase("\x83\x61"), 0);

    r = S(std::string("x") + kHyo);
    r.MakeReverse();
    // The characters change places, but the two bytes of 表 keep their order.
    EXPECT_EQ(r, S(std::string(kHyo) + "x"));
}

TEST(CString, TrimsWhitespaceAndSets)
{
    CString s(" \t a b \r\n");
    s.TrimLeft();
    EXPECT_EQ(s, "a b \r\n");
    s.TrimRight();
    EXPECT_EQ(s, "a b");
    CString t("xxayx");
    t.TrimLeft('x');
    EXPECT_EQ(t, "ayx");
    // The argument is a set of characters, not a suffix, so "y" and "x" are both removed in
    // whatever order they stand.
    t.TrimRight("xy");
    EXPECT_EQ(t, "a");
}

TEST(CString, SubstringsClamp)
{
    CString s("abcdef");
    // A negative start is moved to 0 without shortening the count, so {-3, 2} gives "ab". A count
    // that runs too far is cut at the end, and a negative one gives an empty string.
    struct { int first, count; const char* want; } mids[] = {
        {2, 2, "cd"}, {-3, 2, "ab"}, {4, 100, "ef"}, {10, 1, ""}, {1, -1, ""},
    };
    for (const auto& m : mids)
        EXPECT_EQ(s.Mid(m.first, m.count), m.want) << m.first << "," << m.count;
    EXPECT_EQ(s.Mid(3), "def");
    EXPECT_EQ(s.Mid(-1), "abcdef");
    EXPECT_EQ(s.Left(100), "abcdef");
    EXPECT_EQ(s.Left(-2), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(100), "abcdef");
    EXPECT_EQ(s.GetAt(100), '\0');
}

TEST(CString, InsertAndDeleteClamp)
{
    // Each call returns the new length: "abce" is 4, "abcefg" is 6, and "_abcefg" is 7. Delete(0)
    // then takes one character, and Delete(4, 100) removes "fg".
    CString s("ace");
    EXPECT_EQ(s.Insert(1, 'b'), 4);
    EXPECT_EQ(s.Insert(100, "fg"), 6);
    EXPECT_EQ(s.Insert(-5, "_"), 7);
    EXPECT_EQ(s, "_abcefg");
    EXPECT_EQ(s.Delete(0), 6);
    EXPECT_EQ(s.Delete(4, 100), 4);
    EXPECT_EQ(s.Delete(100, 1), 4);
    EXPECT_EQ(s, "abce");
}

TEST(CString, FormatIsPrintf)
{
    CString s;
    s.Format("%s=%d,%.3f,%04X", "n", -12, 1.5, 0xBEEFu);
    EXPECT_EQ(s, "n=-12,1.500,BEEF");
    s.AppendFormat("[%c]", 'z');
    EXPECT_EQ(s, "n=-12,1.500,BEEF[z]");
    std::string longText(1000, 'q');
    s.Format("<%s>", longText.c_str());
    // The 1000 characters plus two brackets must all arrive, so the result may not be limited by a
    // small fixed buffer.
    EXPECT_EQ(s.GetLength(), 1002);
    s.Format("%sの\n%s", "素材", "x");
    EXPECT_EQ(s, "素材の\nx");
}

TEST(CString, LengthCountsEmbeddedNuls)
{
    // The length is passed because construction from a bare pointer would stop at the NUL.
    CString s("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3);
    s += 'c';
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_NE(s, CString("a"));
    CString copy = s;
    EXPECT_EQ(copy.Mid(2), "bc");
}

TEST(CString, BufferAccess)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // Without an argument the length is found from the terminator that strcpy wrote. After the raw
    // write the string's own length is out of date until this call.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
    // Cuts "hello" to "hel", and the write to p[0] makes it "Jel".
    p = s.GetBufferSetLength(3);
    p[0] = 'J';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "Jel");
    s.GetBuffer(0);
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, "J");
}

TEST(CString, OperatorsAndComparison)
{
    CString a("abc");
    EXPECT_EQ(a + "d", "abcd");
    EXPECT_EQ("z" + a, "zabc");
    EXPECT_EQ(a + 'x', "abcx");
    EXPECT_EQ('x' + a, "xabc");
    EXPECT_TRUE(a < "abd");
    EXPECT_TRUE("abb" < a);
    EXPECT_TRUE(a >= "abc");
    EXPECT_TRUE(CString("\x95\x5C") > "z");   // bytes compare unsigned
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABCD"), 0);
    EXPECT_EQ(a[1], 'b');
    EXPECT_EQ(a[static_cast<size_t>(2)], 'c');
    // A null pointer gives an empty string. The cast selects the const char* constructor.
    CString n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(CString('-', 3), "---");
}

TEST(CString, LoadStringUsesTheInstalledLoader)
{
    CString s("old");
    // The loader is shared state, so the previous one is saved here and put back at the end.
    vel::StringLoader previous = vel::GetStringLoader();
    vel::SetStringLoader(nullptr);
    // Without a loader the call fails and also clears the old text.
    EXPECT_FALSE(s.LoadString(7));
    EXPECT_TRUE(s.IsEmpty());
    vel::SetStringLoader([](UINT id, CString& out) -> BOOL {
        if (id != 7)
            return FALSE;
        out = "seven";
        return TRUE;
    });
    EXPECT_TRUE(s.LoadString(7));
    EXPECT_EQ(s, "seven");
    EXPECT_FALSE(s.LoadString(8));
    vel::SetStringLoader(previous);
}
