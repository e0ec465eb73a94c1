/*
 * Checks the array classes by changing small arrays and comparing the contents afterwards. The
 * numeric tests pass through Items, which copies an array into a vector of long, so one comparison
 * covers size, order and values whatever the element type. The string and pointer arrays are
 * checked element by element. The last test asks for a size that cannot be met and expects the old
 * contents to survive.
 */
#include "platform/core/Arrays.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace {

template <class A>
std::vector<long> Items(const A& a)
{
    std::vector<long> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(static_cast<long>(a[i]));
    return v;
}

} // namespace

TEST(Arrays, SetSizeGrowsWithZerosAndShrinks)
{
    CDWordArray a;
    a.Add(7);
    a.SetSize(4, 16);
    EXPECT_EQ(Items(a), (std::vector<long>{7, 0, 0, 0}));
    EXPECT_EQ(a.GetUpperBound(), 3);
    a.SetSize(1);
    EXPECT_EQ(Items(a), (std::vector<long>{7}));
    a.SetSize(0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(Arrays, InsertAtAndRemoveAt)
{
    CUIntArray a;
    for (UINT v : {1u, 2u, 3u})
        a.Add(v);
    a.InsertAt(1, 9, 2);                 // middle, two copies
    EXPECT_EQ(Items(a), (std::vector<long>{1, 9, 9, 2, 3}));
    // Five elements and index 7: slots 5 and 6 are filled with zeros, the value lands at 7, and
    // the size becomes 8.
    a.InsertAt(7, 5);                    // past the end: grows first
    EXPECT_EQ(Items(a), (std::vector<long>{1, 9, 9, 2, 3, 0, 0, 5}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(Items(a), (std::vector<long>{1, 2, 3, 0, 0, 5}));
    a.RemoveAt(5);
    // A count of zero removes nothing, so the one element lost since the last check is the
    // trailing 5.
    a.RemoveAt(0, 0);
    EXPECT_EQ(Items(a), (std::vector<long>{1, 2, 3, 0, 0}));

    CUIntArray b;
    b.Add(40);
    b.Add(50);
    a.InsertAt(1, &b);
    EXPECT_EQ(Items(a), (std::vector<long>{1, 40, 50, 2, 3, 0, 0}));
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(Arrays, GrowAppendCopy)
{
    CByteArray a;
    a.SetAtGrow(3, 0xAB);
    EXPECT_EQ(Items(a), (std::vector<long>{0, 0, 0, 0xAB}));
    a.ElementAt(0) = 1;
    a[1] = 2;
    // The result is the index of the first appended element, which equals the old size of 4.
    EXPECT_EQ(a.Append(a), 4);          // appending to itself doubles it
    EXPECT_EQ(Items(a), (std::vector<long>{1, 2, 0, 0xAB, 1, 2, 0, 0xAB}));
    CByteArray c;
    c.Copy(a);
    EXPECT_EQ(Items(c), Items(a));
    EXPECT_EQ(c.GetData()[3], 0xAB);
    c.FreeExtra();
    EXPECT_EQ(c.GetCount(), 8);
}

TEST(Arrays, StringAndPointerArrays)
{
    CStringArray s;
    s.Add("a");
    s.Add(CString("c"));
    s.InsertAt(1, "b");
    s.SetAtGrow(4, "e");
    ASSERT_EQ(s.GetSize(), 5);
    EXPECT_EQ(s[1], "b");
    EXPECT_TRUE(s[3].IsEmpty());
    s.SetAtGrow(6, s[0]);               // the element is copied before growth
    EXPECT_EQ(s[6], "a");

    CPtrArray p;
    int x = 0;
    p.Add(&x);
    p.SetSize(2);
    EXPECT_EQ(p[0], &x);
    EXPECT_EQ(p[1], nullptr);
}

TEST(Arrays, GrowthBeyondMemoryThrowsMemoryException)
{
    CDWordArray a;
    a.Add(1);
    bool thrown = false;
    try {
        // This many four-byte elements exceed the address space. The size must stay at 1 when the
        // allocation fails.
        a.SetSize(INTPTR_MAX);
    } catch (CMemoryException* e) {
        thrown = true;
        // The exception arrives by pointer, so the handler that stops it has to delete it.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(a.GetSize(), 1);
}
