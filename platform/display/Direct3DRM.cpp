/*
 * Gives out two kinds of object: a device enumerator tied to a DirectDraw object, and a
 * retained-mode root that makes frames. DDCreateDirect3D makes the first and Direct3DRMCreate the
 * second, whose CreateFrame links each new frame to its parent. References run one way, from
 * enumerator to DirectDraw object and from child frame to parent, so the holder may be released
 * last. Frames only store the values they are given.
 */
#include "platform/display/Direct3DRM.h"

#include "platform/display/DirectDraw.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

template <typename I>
using RefCounted = vel::CUnknownImpl<I>;

// Two software devices, as an emulating driver offers them.
class Direct3DImpl final : public RefCounted<IDirect3D> {
public:
    // This reference keeps the DirectDraw object alive as long as the enumerator; the destructor
    // gives it back.
    explicit Direct3DImpl(IDirectDraw* dd) : m_dd(dd) { m_dd->AddRef(); }
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, LPVOID context) override
    {
        if (!callback)
            return DDERR_INVALIDPARAMS;
        static const struct {
            const char* description;
            const char* name;
            D3DCOLORMODEL model;
        } devices[] = {{"Microcode RGB emulation", "RGB Emulation", D3DCOLOR_RGB},
                       {"Microcode ramp emulation", "Ramp Emulation", D3DCOLOR_MONO}};
        for (unsigned i = 0; i < 2; ++i) {
            // The two devices differ in the first field only: 0x56454C10 for RGB, 0x56454C11 for
            // ramp.
            GUID guid{0x56454C10u + i, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
            // The hardware description has zero flags and no colour model; only the software one
            // names a model.
            D3DDEVICEDESC hardware{sizeof(D3DDEVICEDESC), 0, 0, 0};
            D3DDEVICEDESC software{sizeof(D3DDEVICEDESC), 1, devices[i].model, 0};
            // The callback takes writable strings, so it gets copies, which last for one round of
            // the loop only.
            char description[64], name[32];
            std::snprintf(description, sizeof(description), "%s", devices[i].description);
            std::snprintf(name, sizeof(name), "%s", devices[i].name);
            if (callback(&guid, description, name, &hardware, &software, context) == 0)
                break;
        }
        return DD_OK;
    }

private:
    ~Direct3DImpl() override { m_dd->Release(); }
    IDirectDraw* m_dd;
};

class FrameImpl final : public RefCounted<IDirect3DRMFrame> {
public:
    // A null parent makes a root frame. The parent keeps no list of its children.
    explicit FrameImpl(IDirect3DRMFrame* parent) : m_parent(parent)
    {
        if (m_parent)
            m_parent->AddRef();
    }
    HRESULT SetOrientation(IDirect3DRMFrame*, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux, D3DVALUE uy,
                           D3DVALUE uz) override
    {
        // A zero vector has no direction, so it is refused before anything changes and the old
        // orientation stays.
        if (dx == 0 && dy == 0 && dz == 0)
            return D3DRMERR_BADVALUE;
        m_dir[0] = dx, m_dir[1] = dy, m_dir[2] = dz;
        m_up[0] = ux, m_up[1] = uy, m_up[2] = uz;
        return DD_OK;
    }
    HRESULT SetPosition(IDirect3DRMFrame*, D3DVALUE x, D3DVALUE y, D3DVALUE z) override
    {
        m_pos[0] = x, m_pos[1] = y, m_pos[2] = z;
        return DD_OK;
    }
    HRESULT SetSceneBackground(D3DCOLOR colour) override
    {
        m_background = colour;
        return DD_OK;
    }

private:
    ~FrameImpl() override
    {
        if (m_parent)
            m_parent->Release();
    }
    IDirect3DRMFrame* m_parent;
    D3DVALUE m_dir[3] = {0, 0, 1}, m_up[3] = {0, 1, 0}, m_pos[3] = {0, 0, 0};
    D3DCOLOR m_background = 0;
};

class Direct3DRMImpl final : public RefCounted<IDirect3DRM> {
public:
    HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** frame) override
    {
        if (!frame)
            return D3DRMERR_BADVALUE;
        *frame = new (std::nothrow) FrameImpl(parent);
        return *frame ? DD_OK : D3DRMERR_BADALLOC;
    }
};

} // namespace

// Writes to out unchecked: the caller must pass a valid pointer, as QueryInterface does after its
// own null test.
HRESULT DDCreateDirect3D(IDirectDraw* directDraw, void** out)
{
    *out = new (std::nothrow) Direct3DImpl(directDraw);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Direct3DRMCreate(IDirect3DRM** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = new (std::nothrow) Direct3DRMImpl;
    return *out ? DD_OK : D3DRMERR_BADALLOC;
}
