/*
 * Lists the Direct3D devices, marks a preferred one and builds a root frame with one child. The
 * constructor works in that order and returns at the first failure, leaving whatever was made so
 * far. The destructor accepts such a partial scene, since m_pFrames owns the frames and
 * m_FrameCount says how many exist.
 */
#include "engine/media/CRetainedScene.h"

#include "engine/media/CDisplayDevice.h"

#include <cstdlib>
#include <cstring>
#include <new>

CRetainedScene::CRetainedScene(CDisplayDevice* pDevice)
    : m_pD3DRM(nullptr), m_pFrames(nullptr), m_FrameCount(0), m_ChosenDevice(-1), m_DeviceCount(0),
      m_pDevice(pDevice)
{
    // Zeroing also ends the names: the callback copies at most 49 characters into 50 bytes.
    std::memset(m_Devices, 0, sizeof(m_Devices));
    if (!pDevice || !pDevice->m_pDirectDraw)
        return;

    IDirect3D* pD3D = nullptr;
    if (FAILED(pDevice->m_pDirectDraw->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&pD3D))) || !pD3D)
        return;
    // Enumeration calls back before it returns, so the list and the choice are complete on the
    // next line.
    pD3D->EnumDevices(&CRetainedScene::EnumDeviceCallback, this);
    pD3D->Release();

    if (FAILED(Direct3DRMCreate(&m_pD3DRM)))
        return;
    CRetainedFrame* pScene = AddFrame(nullptr);
    if (!pScene || FAILED(pScene->m_Result))
        return;
    AddFrame(pScene);
}

HRESULT CRetainedScene::EnumDeviceCallback(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hardware,
                                           LPD3DDEVICEDESC software, LPVOID context)
{
    CRetainedScene* self = static_cast<CRetainedScene*>(context);
    if (self->m_DeviceCount >= 8)
        return 0;
    CRetainedDeviceInfo& info = self->m_Devices[self->m_DeviceCount];
    if (guid)
        info.m_Guid = *guid;
    std::strncpy(info.m_Name, name ? name : "", sizeof(info.m_Name) - 1);
    // A zero colour model in the hardware description means the device has no hardware support, so
    // the software description is used.
    info.m_bSoftware = !(hardware && hardware->dcmColorModel);
    info.m_Desc = info.m_bSoftware ? *software : *hardware;

    // Hardware before software; within a kind, the mono model first.
    if (self->m_ChosenDevice < 0) {
        self->m_ChosenDevice = self->m_DeviceCount;
    } else {
        const CRetainedDeviceInfo& chosen = self->m_Devices[self->m_ChosenDevice];
        // For software RGB, software mono, hardware RGB the choice moves from 0 to 1 to 2. A
        // second hardware RGB would leave it at 2.
        bool better = chosen.m_bSoftware && !info.m_bSoftware;
        if (chosen.m_bSoftware == info.m_bSoftware && chosen.m_Desc.dcmColorModel != D3DCOLOR_MONO &&
            info.m_Desc.dcmColorModel == D3DCOLOR_MONO)
            better = true;
        if (better)
            self->m_ChosenDevice = self->m_DeviceCount;
    }
    ++self->m_DeviceCount;
    // Zero ends the enumeration once the eighth entry is filled.
    return self->m_DeviceCount < 8 ? 1 : 0;
}

CRetainedFrame* CRetainedScene::AddFrame(CRetainedFrame* pParent)
{
    CRetainedFrame** grown =
        static_cast<CRetainedFrame**>(std::realloc(m_pFrames, sizeof(CRetainedFrame*) * (m_FrameCount + 1u)));
    if (!grown)
        return nullptr;
    // Stored at once, because realloc may have freed the old block. If the next allocation fails,
    // the count is unchanged and the spare slot is harmless.
    m_pFrames = grown;
    CRetainedFrame* f = new (std::nothrow) CRetainedFrame{nullptr, pParent, nullptr, 0, S_OK, this};
    if (!f)
        return nullptr;
    m_pFrames[m_FrameCount++] = f;

    // A failed frame is already listed and is still returned, so callers test both the pointer and
    // m_Result.
    f->m_Result = m_pD3DRM->CreateFrame(pParent ? pParent->m_pFrame : nullptr, &f->m_pFrame);
    if (FAILED(f->m_Result))
        return f;
    if (pParent) {
        CRetainedFrame** children = static_cast<CRetainedFrame**>(
            std::realloc(pParent->m_pChildren, sizeof(CRetainedFrame*) * (pParent->m_ChildCount + 1u)));
        // If this list cannot grow, the frame is merely absent from its parent's children; the
        // scene still owns it.
        if (children) {
            pParent->m_pChildren = children;
            children[pParent->m_ChildCount++] = f;
        }
    }
    IDirect3DRMFrame* ref = pParent ? pParent->m_pFrame : nullptr;
    f->m_pFrame->SetOrientation(ref, 0, 0, 1, 0, 1, 0);
    f->m_pFrame->SetPosition(ref, 0, 0, 0);
    f->m_pFrame->SetSceneBackground(0);
    return f;
}

CRetainedScene::~CRetainedScene()
{
    // Last first; each frame holds one reference of its own.
    for (int i = int(m_FrameCount) - 1; i >= 0; --i) {
        CRetainedFrame* f = m_pFrames[i];
        // Frees the array alone; the children are deleted through m_pFrames.
        std::free(f->m_pChildren);
        if (f->m_pFrame)
            f->m_pFrame->Release();
        delete f;
    }
    std::free(m_pFrames);
    if (m_pD3DRM)
        m_pD3DRM->Release();
}
