// Inside the display layer: the one implementation of IDirectDrawSurface,
// a block of system memory in one of the supported pixel formats.
#pragma once

#include "platform/display/Blitter.h"
#include "platform/display/DirectDraw.h"

class DirectDrawImpl;

class DDSurfaceImpl final : public IDirectDrawSurface {
public:
    // A surface of the given size and bit count (16, 24 or 32); caps as in
    // the description. The result is DD_OK or the reason it failed.
    static HRESULT Create(int width, int height, int bitCount, DWORD caps, DDSurfaceImpl** out);
    // The largest surface there is: kMaxSide pixels a side and kMaxBytes of
    // pixels. CheckSize gives DD_OK for a size that Create can make, else
    // the reason it cannot (DDERR_TOOBIGWIDTH, _TOOBIGHEIGHT, _TOOBIGSIZE).
    static const int kMaxSide = 16384;
    static const int64_t kMaxBytes = int64_t(1) << 30;
    static HRESULT CheckSize(int width, int height, int bitCount);
    // The implementation behind an interface pointer of this layer, or null.
    static DDSurfaceImpl* From(IUnknown* p);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Blt(LPRECT destRect, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** surface) override;
    HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPVOID bits) override;
    HRESULT IsLost() override { return DD_OK; }
    HRESULT Restore() override { return DD_OK; }

    BlitBuffer Buffer() const { return BlitBuffer{m_bits, m_pitch, m_width, m_height, m_bitCount}; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const { return m_bitCount; }
    DWORD Caps() const { return m_caps; }
    void FillDesc(DDSURFACEDESC& desc) const;

    // Chain of a flipping primary: the surface owns one reference to its
    // back buffer. The display object is told of frames to show.
    void AttachBackBuffer(DDSurfaceImpl* back);
    void SetPresenter(DirectDrawImpl* owner) { m_presenter = owner; }
    DirectDrawImpl* Presenter() const { return m_presenter; }

private:
    DDSurfaceImpl() = default;
    ~DDSurfaceImpl();
    void Presented();

    ULONG m_ref = 1;
    BYTE* m_bits = nullptr;
    LONG m_pitch = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    DWORD m_caps = 0;
    bool m_hasSrcKey = false;
    DDCOLORKEY m_srcKey{};
    int m_locks = 0;
    DDSurfaceImpl* m_back = nullptr;
    DirectDrawImpl* m_presenter = nullptr;
    HDC m_dc = nullptr;
};

// The pixel format description of a supported bit count.
void DDFillPixelFormat(DDPIXELFORMAT& pf, int bitCount);
