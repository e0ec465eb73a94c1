// CObject: the common base of the framework's collections, files and
// exceptions. Objects of this family are not copyable.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
