// Device contexts of windows: the paint context of WM_PAINT and the client
// context that draws at any time. Both draw into the window's back image.
#pragma once

#include "platform/framework/CWnd.h"
#include "platform/gdi/CDC.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
    {
        Attach(::BeginPaint(m_hWnd, &m_ps));
    }
    ~CPaintDC() override
    {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
    ~CClientDC() override { ::ReleaseDC(m_hWnd, Detach()); }

protected:
    HWND m_hWnd;
};

typedef CClientDC CWindowDC;
