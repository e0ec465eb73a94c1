// Interface identifiers and the reference-counted base interface of the
// component-style objects of the layer (media streams, filter graphs, ...).
#pragma once

#include "platform/core/Types.h"

#include <atomic>
#include <cstring>

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

namespace vel {

// The reference count of a component-style object: it starts at 1 and the
// object deletes itself when the last reference goes.
template <class Base>
class CRefCounted : public Base {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    ~CRefCounted() override = default;

private:
    std::atomic<ULONG> m_refs{1};
};

// The same with a QueryInterface that answers IUnknown and, when given, one
// interface of its own.
template <class I>
class CUnknownImpl : public CRefCounted<I> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || (m_pOwnIid != nullptr && riid == *m_pOwnIid)) {
            *ppv = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

protected:
    explicit CUnknownImpl(const IID* pOwnIid = nullptr) : m_pOwnIid(pOwnIid) {}
    ~CUnknownImpl() override = default;

private:
    const IID* m_pOwnIid;
};

}  // namespace vel
