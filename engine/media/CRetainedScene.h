// The three-dimensional scene that the display device builds at start: a
// device list, a scene frame and a camera frame. Nothing draws it.
#pragma once

#include "platform/display/Direct3DRM.h"

class CDisplayDevice;
class CRetainedScene;

struct CRetainedFrame {
    IDirect3DRMFrame* m_pFrame;
    CRetainedFrame* m_pParent;
    CRetainedFrame** m_pChildren;
    WORD m_ChildCount;
    HRESULT m_Result;
    CRetainedScene* m_pScene;
};

struct CRetainedDeviceInfo {
    GUID m_Guid;
    char m_Name[50];
    D3DDEVICEDESC m_Desc;
    BOOL m_bSoftware;
};

class CRetainedScene {
public:
    explicit CRetainedScene(CDisplayDevice* pDevice);
    ~CRetainedScene();

    CRetainedScene(const CRetainedScene&) = delete;
    CRetainedScene& operator=(const CRetainedScene&) = delete;

    IDirect3DRM* m_pD3DRM;
    CRetainedFrame** m_pFrames;
    WORD m_FrameCount;
    INT m_ChosenDevice;
    INT m_DeviceCount;
    CRetainedDeviceInfo m_Devices[8];
    CDisplayDevice* m_pDevice;

private:
    static HRESULT EnumDeviceCallback(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hardware,
                                      LPD3DDEVICEDESC software, LPVOID context);
    CRetainedFrame* AddFrame(CRetainedFrame* pParent);
};
