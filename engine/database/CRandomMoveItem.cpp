#include "engine/database/CRandomMoveItem.h"

#include "engine/database/CMotionHost.h"
#include "engine/database/ProjectGlobals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Tries of a velocity or start height before the item settles for the
// nearest value that works.
const int kMaxDraws = 1000;

// Truncation toward zero, saturated to the 32-bit range; the result is
// wide so that adding a margin cannot overflow.
long long Trunc(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= -double(INT_MAX))
        return -INT_MAX;
    return static_cast<long long>(v);
}

// rand() % n; a modulus below 1 (parameters out of order) gives 0. The
// generator advances either way.
INT RandBelow(long long n)
{
    int r = std::rand();
    return n >= 1 ? static_cast<INT>(r % n) : 0;
}

// -1 when the next random number is odd, else 1.
int RandSign()
{
    return (std::rand() & 1) ? -1 : 1;
}

double Fps()
{
    return 1000.0 / g_dFrameTime;
}

INT Half(INT n)
{
    return n / 2;
}

// A placement that starts beyond an edge of the area along one axis (low
// and high: its margins, half: half the area) turns its velocity towards
// the inside; TRUE when it was outside.
BOOL HeadInside(long long pos, long long low, long long high, INT half, double& velocity)
{
    BOOL outside = FALSE;
    if (pos + low < -half) {
        if (velocity < 0)
            velocity = -velocity;
        outside = TRUE;
    }
    if (pos + high > half) {
        if (velocity > 0)
            velocity = -velocity;
        outside = TRUE;
    }
    return outside;
}

// A placement that has crossed an edge along one axis is mirrored back
// inside at that edge and its velocity turned towards the inside.
void ReflectInside(double& pos, INT low, INT high, INT half, double& velocity)
{
    if (Trunc(pos) + low < -half) {
        pos = -Trunc(pos) - 2.0 * (double(half) + low);
        if (velocity < 0)
            velocity = -velocity;
    }
    if (Trunc(pos) + high > half) {
        pos = 2.0 * (double(half) - high) - Trunc(pos);
        if (velocity > 0)
            velocity = -velocity;
    }
}

INT SatAdd(INT a, INT b)
{
    long long s = (long long)a + b;
    return s > INT_MAX ? INT_MAX : (s < -INT_MAX ? -INT_MAX : INT(s));
}

// The end of a wander segment that starts outside the area: it heads back
// in, and stops at the far edge when it would cross the whole area.
INT InwardEnd(INT start, double v, INT n, INT half)
{
    double dir = start > 0 ? -1.0 : 1.0;
    long long end = Trunc(start + dir * double(n) * std::fabs(v));
    return INT(std::max<long long>(-half, std::min<long long>(half, end)));
}

// Runs the per-frame update once for every frame after the last stepped
// one up to nFrame; a frame stepped again moves one frame.
template <class Update>
void StepFrames(INT& nLast, INT nFrame, Update update)
{
    long long last = nLast;
    if (last >= nFrame)
        last = (long long)nFrame - 1;
    for (long long f = last + 1; f <= nFrame; ++f)
        update();
    nLast = nFrame;
}

} // namespace

CRandomMoveItem::CRandomMoveItem() = default;

void CRandomMoveItem::Copy(const CRandomMoveItem& other)
{
    m_RMType = other.m_RMType;
    m_RML = other.m_RML;
    m_RMB = other.m_RMB;
    m_RMTL = other.m_RMTL;
    m_RMTB = other.m_RMTB;
    m_dVelocityX = other.m_dVelocityX;
    m_dVelocityY = other.m_dVelocityY;
    m_nStartFrame = other.m_nStartFrame;
    m_nSegmentEndFrame = other.m_nSegmentEndFrame;
    m_nSegmentStartX = other.m_nSegmentStartX;
    m_nSegmentStartY = other.m_nSegmentStartY;
    m_nSegmentEndX = other.m_nSegmentEndX;
    m_nSegmentEndY = other.m_nSegmentEndY;
    m_nAreaWidth = other.m_nAreaWidth;
    m_nAreaHeight = other.m_nAreaHeight;
    m_nScaleFrameOffset = other.m_nScaleFrameOffset;
    m_nRestart = 0;
    m_nLastSteppedFrame = 0;
}

void CRandomMoveItem::SetParams(INT nType, INT nMinSpeed, INT nMaxSpeed, INT nMinTime, INT nMaxTime)
{
    m_RMType = nType;
    m_RML = nMinSpeed;
    m_RMB = nMaxSpeed;
    m_RMTL = nMinTime;
    m_RMTB = nMaxTime;
    m_nStartFrame = -1;
    m_nLastSteppedFrame = 0;
}

void CRandomMoveItem::Start(INT nFrameOffset, INT nFrameCount, CMotionHost* pHost, const SIZE& area,
                            INT nIgnored, double& x, double& y)
{
    m_nAreaWidth = area.cx;
    m_nAreaHeight = area.cy;
    m_nScaleFrameOffset = nFrameOffset;
    x = RandBelow((long long)m_nAreaWidth + 1) - Half(m_nAreaWidth);
    y = RandBelow((long long)m_nAreaHeight + 1) - Half(m_nAreaHeight);
    m_nStartFrame = -1;
}

CRandomMoveItem::Margins CRandomMoveItem::MarginsAt(INT nFrame, CMotionHost* pHost) const
{
    Margins m = {0, 0, 0, 0};
    if (pHost == nullptr)
        return m;
    double sx = 1.0;
    double sy = 1.0;
    pHost->GetScaleAt(SatAdd(m_nScaleFrameOffset, nFrame), sx, sy);
    int w = pHost->GetMediaWidth();
    int h = pHost->GetMediaHeight();
    // A mirrored medium (negative scale) is as wide as an upright one.
    INT ww = w > 0 ? INT(Trunc(w * std::fabs(sx))) : 0;
    INT hh = h > 0 ? INT(Trunc(h * std::fabs(sy))) : 0;
    if (ww < m_nAreaWidth) {
        m.left = -(ww / 2);
        m.right = ww / 2;
    }
    if (hh < m_nAreaHeight) {
        m.top = -(hh / 2);
        m.bottom = hh / 2;
    }
    return m;
}

// A speed in px per frame between max(RML * share / fps, 0.1) and
// RMB * share / fps, in steps of 0.0001.
double CRandomMoveItem::DrawSpeed(double dShare) const
{
    double fps = Fps();
    double a = std::max(m_RML / fps * dShare, 0.1) * 10000.0;
    double b = m_RMB / fps * dShare * 10000.0;
    long long range = Trunc(b + 1.0 - a);
    double v = 0.0;
    for (int i = 0; i < kMaxDraws; ++i) {
        v = (RandBelow(range) + a) * 0.0001;
        if (std::fabs(v) >= 0.01)
            break;
    }
    return v;
}

// A speed budget split at random between x and y, each with a random sign.
// FALSE when a component came out slower than 0.01 px per frame.
BOOL CRandomMoveItem::DrawBounceVelocity()
{
    double fps = Fps();
    INT s = m_RML + RandBelow((long long)m_RMB - m_RML + 1);
    INT ax = RandBelow((long long)s + 1);
    double vx = double(ax) * RandSign();
    double vy = (double(s) - ax) * RandSign();
    m_dVelocityX = vx / fps;
    m_dVelocityY = vy / fps;
    return std::fabs(m_dVelocityX) >= 0.01 && std::fabs(m_dVelocityY) >= 0.01;
}

void CRandomMoveItem::Step(INT nFrame, double& x, double& y, CMotionHost* pHost)
{
    if (m_nRestart == 0) {
        x = 0.0;
        y = 0.0;
        return;
    }
    switch (m_RMType) {
    case kWander:
        Wander(nFrame, x, y);
        break;
    case kBounce:
        Bounce(nFrame, x, y, MarginsAt(nFrame, pHost));
        break;
    case kGravity:
    case kGravityLossy:
        Gravity(nFrame, x, y, MarginsAt(nFrame, pHost), m_RMType == kGravityLossy);
        break;
    case kFall:
    case kFallRight:
    case kFallLeft:
    case kRise:
        Fall(nFrame, x, y, MarginsAt(nFrame, pHost));
        break;
    default:
        break;
    }
}

void CRandomMoveItem::Wander(INT nFrame, double& x, double& y)
{
    const INT hw = Half(m_nAreaWidth);
    const INT hh = Half(m_nAreaHeight);
    if (nFrame > m_nSegmentEndFrame || nFrame < m_nStartFrame || m_nStartFrame == -1) {
        const double fps = Fps();
        m_nStartFrame = nFrame;
        INT duration = m_RMTL + RandBelow((long long)m_RMTB - m_RMTL + 1);
        INT n = INT(Trunc(duration / g_dFrameTime));
        m_nSegmentEndFrame = SatAdd(nFrame, n);
        const INT sx = INT(Trunc(x));
        const INT sy = INT(Trunc(y));
        m_nSegmentStartX = sx;
        m_nSegmentStartY = sy;

        // Both components are split from the budget in px/s, then turned
        // into px per frame.
        INT s = m_RML + RandBelow((long long)m_RMB - m_RML + 1);
        INT ax = RandBelow((long long)s + 1);
        double vx = double(ax) * RandSign();
        double vy = (double(s) - ax) * RandSign();
        vx /= fps;
        vy /= fps;
        m_dVelocityX = vx;
        m_dVelocityY = vy;

        INT xe = INT(Trunc(sx + n * vx));
        if (std::abs(xe) > hw) {
            if (std::abs(sx) > hw) {
                xe = InwardEnd(sx, vx, n, hw);
            } else {
                n = INT(std::abs(Trunc((hw - std::abs(sx)) / vx)));
                m_nSegmentEndFrame = SatAdd(nFrame, n);
                xe = INT(Trunc(n * vx + sx));
            }
        }
        INT ye = INT(Trunc(sy + n * vy));
        if (std::abs(ye) > hh) {
            if (std::abs(sy) > hh) {
                ye = InwardEnd(sy, vy, n, hh);
            } else {
                n = INT(std::abs(Trunc((hh - std::abs(sy)) / vy)));
                m_nSegmentEndFrame = SatAdd(nFrame, n);
                ye = INT(Trunc(n * vy + sy));
                xe = std::abs(sx) > hw ? InwardEnd(sx, vx, n, hw) : INT(Trunc(n * vx + sx));
            }
        }
        m_nSegmentEndX = xe;
        m_nSegmentEndY = ye;
    }
    if (m_nSegmentEndFrame != m_nStartFrame) {
        double t = (double(nFrame) - m_nStartFrame) / (double(m_nSegmentEndFrame) - m_nStartFrame);
        x = m_nSegmentStartX + (double(m_nSegmentEndX) - m_nSegmentStartX) * t;
        y = m_nSegmentStartY + (double(m_nSegmentEndY) - m_nSegmentStartY) * t;
    }
}

void CRandomMoveItem::Bounce(INT nFrame, double& x, double& y, const Margins& m)
{
    const INT hw = Half(m_nAreaWidth);
    const INT hh = Half(m_nAreaHeight);
    if (m_nStartFrame == -1) {
        m_nStartFrame = nFrame;
        m_nLastSteppedFrame = nFrame;
        m_nSegmentStartX = INT(Trunc(x));
        m_nSegmentStartY = INT(Trunc(y));
        BOOL ok = FALSE;
        for (int i = 0; i < kMaxDraws && !ok; ++i)
            ok = DrawBounceVelocity();
        if (!ok) {
            // The speed limits leave no room for two moving components:
            // move as slowly as allowed.
            m_dVelocityX = std::copysign(std::max(std::fabs(m_dVelocityX), 0.01), m_dVelocityX);
            m_dVelocityY = std::copysign(std::max(std::fabs(m_dVelocityY), 0.01), m_dVelocityY);
        }
    }

    BOOL outside = HeadInside(Trunc(x), m.left, m.right, hw, m_dVelocityX);
    outside |= HeadInside(Trunc(y), m.top, m.bottom, hh, m_dVelocityY);

    StepFrames(m_nLastSteppedFrame, nFrame, [&] {
        x += m_dVelocityX;
        y += m_dVelocityY;
        if (outside)
            return;
        ReflectInside(x, m.left, m.right, hw, m_dVelocityX);
        ReflectInside(y, m.top, m.bottom, hh, m_dVelocityY);
    });
}

void CRandomMoveItem::Gravity(INT nFrame, double& x, double& y, const Margins& m, BOOL bLossy)
{
    const INT hw = Half(m_nAreaWidth);
    const INT hh = Half(m_nAreaHeight);
    const double fps = Fps();
    if (m_nStartFrame == -1) {
        m_nStartFrame = nFrame;
        m_nLastSteppedFrame = nFrame;
        m_nSegmentStartX = INT(Trunc(x));
        m_nSegmentStartY = INT(Trunc(y));
        // Start at least 30 pixels above the floor; when even the top of
        // the area is lower than that, start at the top.
        const long long ceiling = (long long)hh - 30;
        if ((long long)m.bottom - hh > ceiling) {
            if (Trunc(y) + m.bottom > ceiling)
                y = -hh;
        } else {
            for (int i = 0; Trunc(y) + m.bottom > ceiling; ++i)
                y = i < kMaxDraws * 100 ? RandBelow((long long)m_nAreaHeight + 1) - hh : -hh;
        }
        m_dVelocityX = DrawSpeed(1.0) * RandSign();
        m_dVelocityY = 0.0;
    }

    BOOL outside = HeadInside(Trunc(x), m.left, m.right, hw, m_dVelocityX);

    StepFrames(m_nLastSteppedFrame, nFrame, [&] {
        m_dVelocityY += 30.0 / fps;
        x += m_dVelocityX;
        y += m_dVelocityY;
        if (Trunc(y) + m.top < -hh) {
            y = -Trunc(y) - 2.0 * (double(m.top) + hh);
            m_dVelocityY = 0.0;
        }
        if (Trunc(y) + m.bottom > hh) {
            y = double(hh) - m.bottom;
            if (!bLossy) {
                x -= m_dVelocityX;
                m_dVelocityY = -m_dVelocityY;
            } else if (m_dVelocityY > 0) {
                m_dVelocityY = 1.0 - m_dVelocityY;
                if (Trunc(m_dVelocityY) != 0)
                    x -= m_dVelocityX;
            }
        }
        if (outside)
            return;
        ReflectInside(x, m.left, m.right, hw, m_dVelocityX);
    });
}

// Patterns 4 to 7: a flight from outside the area across it; when the
// medium has left the area on the far side the next step starts a new one.
void CRandomMoveItem::Fall(INT nFrame, double& x, double& y, const Margins& m)
{
    const INT W = m_nAreaWidth;
    const INT H = m_nAreaHeight;
    const INT hw = Half(W);
    const INT hh = Half(H);
    const long long span = 2LL * H + 1;
    if (m_nStartFrame == -1) {
        m_nStartFrame = nFrame;
        switch (m_RMType) {
        case kFall:
            x = RandBelow((long long)W + 1) - hw;
            break;
        case kFallRight:
            x = double(RandBelow((long long)W + 1)) - W;
            break;
        case kFallLeft:
            x = RandBelow((long long)W + 1);
            break;
        default:
            x = RandBelow((long long)W + 1) - hw;
            break;
        }
        if (m_RMType == kRise)
            y = double(RandBelow(span)) + (double(m.top) + hh);
        else
            y = double(RandBelow(span)) - (double(hh) + 2.0 * (double(m.bottom) + H));
        switch (m_RMType) {
        case kFall:
            m_dVelocityY = DrawSpeed(1.0);
            break;
        case kFallRight:
            m_dVelocityX = DrawSpeed(0.3);
            m_dVelocityY = DrawSpeed(0.7);
            break;
        case kFallLeft:
            m_dVelocityX = -DrawSpeed(0.3);
            m_dVelocityY = DrawSpeed(0.7);
            break;
        default:
            m_dVelocityY = -DrawSpeed(1.0);
            break;
        }
    }

    StepFrames(m_nLastSteppedFrame, nFrame, [&] {
        switch (m_RMType) {
        case kFall:
            y += m_dVelocityY;
            if (Trunc(y) - m.bottom - 10 > hh)
                m_nStartFrame = -1;
            break;
        case kFallRight:
            x += m_dVelocityX;
            y += m_dVelocityY;
            if (Trunc(x) - m.right - 10 > hw || Trunc(y) - m.bottom - 10 > hh)
                m_nStartFrame = -1;
            break;
        case kFallLeft:
            x += m_dVelocityX;
            y += m_dVelocityY;
            if (Trunc(x) + m.right + 10 < -hw || Trunc(y) - m.bottom - 10 > hh)
                m_nStartFrame = -1;
            break;
        default:
            y += m_dVelocityY;
            if (Trunc(y) + m.bottom + 10 < -hh)
                m_nStartFrame = -1;
            break;
        }
    });
}
