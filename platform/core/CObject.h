// CObject: the common base of the framework's collections, files and
// exceptions. Objects of this family are not copyable.
#pragma once

struct CRuntimeClass;

class CObject {
public:
    virtual ~CObject() = default;

    // The object's run-time class record (see CRuntimeClass.h).
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
