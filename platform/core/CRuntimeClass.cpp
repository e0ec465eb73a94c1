/*
 * Class records form a chain from a class up to CObject, and IsKindOf walks it from the object's
 * own record.
 */
#include "platform/core/CRuntimeClass.h"

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CObject::GetThisClass()
{
    // The function-local static gives the class one address, which IsDerivedFrom compares; the
    // null base ends its walk.
    static CRuntimeClass s_class = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
    return &s_class;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

bool CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass) != 0; }
