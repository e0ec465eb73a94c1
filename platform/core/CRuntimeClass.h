// Run-time class records: the class name, its base and a way to make an
// object of it, so that the framework can create documents, frames and views
// from a template and ask an object for its class.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/Types.h"

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();  // null: the class cannot be made dynamically
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class, or null.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                   \
public:                                               \
    static CRuntimeClass* GetThisClass();             \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define VEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                        \
    CRuntimeClass* class_name::GetThisClass()                                                                    \
    {                                                                                                            \
        static CRuntimeClass s_class = {#class_name, static_cast<int>(sizeof(class_name)), pfnNew,               \
                                        &base_class_name::GetThisClass};                                         \
        return &s_class;                                                                                         \
    }                                                                                                            \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) VEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
    CObject* class_name::CreateObject() { return new class_name; }       \
    VEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)
