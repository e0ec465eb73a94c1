/*
 * Builds a smooth curve through keyed points and gives the position on it at a frame. The
 * constructor copies the points, gives each a parameter from 0 to 1 by its distance along the
 * path, and has BuildTable solve x and y as separate splines over it. Evaluate turns a frame into
 * a parameter and reads both splines through ValueAt.
 */
#include "engine/database/CSplineRun.h"

#include "platform/core/Exceptions.h"
#include "platform/kernel/Memory.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
const size_t kBytesPerPoint = 5 * sizeof(double) + sizeof(INT);
}

CSplineRun::CSplineRun(const double* pX, const double* pY, const INT* pFrames, INT n)
{
    // BuildTable reads index 2, so fewer than three points return before anything is allocated.
    if (n < 3 || pX == nullptr || pY == nullptr || pFrames == nullptr)
        return;
    Allocate(n);
    std::memcpy(m_pX, pX, sizeof(double) * size_t(n));
    std::memcpy(m_pY, pY, sizeof(double) * size_t(n));
    std::memcpy(m_pF, pFrames, sizeof(INT) * size_t(n));

    // Points (0,0), (3,4), (3,9) lie 5 and 5 apart, giving parameters 0, 0.5 and 1.
    m_pT[0] = 0.0;
    for (INT i = 1; i < n; ++i) {
        double dx = m_pX[i] - m_pX[i - 1];
        double dy = m_pY[i] - m_pY[i - 1];
        m_pT[i] = m_pT[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    double total = m_pT[n - 1];
    if (total > 0.0 && std::isfinite(total)) {
        for (INT i = 1; i < n; ++i)
            m_pT[i] /= total;
    } else {
        // Points too close (or too far) to measure: spread them evenly.
        for (INT i = 1; i < n; ++i)
            m_pT[i] = double(i) / double(n - 1);
    }
    m_pT[n - 1] = 1.0;

    BuildTable(m_pT, m_pX, m_pX2, n);
    BuildTable(m_pT, m_pY, m_pY2, n);
}

CSplineRun::~CSplineRun()
{
    Free();
}

void CSplineRun::Allocate(INT n)
{
    Free();
    // Flag 0 asks for fixed memory, so the handle is itself the pointer. The INT frames come last,
    // which keeps the doubles aligned.
    void* block = GlobalAlloc(0, kBytesPerPoint * size_t(n));
    if (block == nullptr)
        AfxThrowMemoryException();
    m_pBlock = block;
    double* d = static_cast<double*>(block);
    m_pX = d;
    m_pY = d + n;
    m_pT = d + 2 * n;
    m_pX2 = d + 3 * n;
    m_pY2 = d + 4 * n;
    m_pF = reinterpret_cast<INT*>(d + 5 * n);
    m_n = n;
}

void CSplineRun::Copy(const CSplineRun& other)
{
    if (&other == this)
        return;
    Free();
    if (other.m_n == 0)
        return;
    Allocate(other.m_n);
    // The array offsets depend only on the point count, so one copy of the block carries every
    // array.
    std::memcpy(m_pBlock, other.m_pBlock, kBytesPerPoint * size_t(m_n));
}

void CSplineRun::Free()
{
    if (m_pBlock != nullptr)
        GlobalFree(m_pBlock);
    m_pBlock = nullptr;
    m_pX = m_pY = m_pT = m_pX2 = m_pY2 = nullptr;
    m_pF = nullptr;
    m_n = 0;
}

// Natural cubic spline (zero curvature at both ends): z receives the second
// derivative divided by 6 at each point.
void CSplineRun::BuildTable(const double* t, const double* v, double* z, INT n)
{
    std::vector<double> scratch(size_t(n) * 2, 0.0);
    double* h = scratch.data();
    double* d = h + n;

    z[0] = 0.0;
    z[n - 1] = 0.0;
    for (INT i = 0; i < n - 1; ++i) {
        h[i] = t[i + 1] - t[i];
        d[i + 1] = h[i] != 0.0 ? (v[i + 1] - v[i]) / h[i] : 1.0;
    }
    // Forward elimination: d holds slopes at first, and each is replaced by a pivot once it has
    // been read. Parameters 0, 0.5, 1 with values 0, 3, 3 give slopes 6 and 0, pivot 2 and z[1] =
    // -3.
    z[1] = d[2] - d[1] - h[0] * z[0];
    d[1] = 2.0 * (t[2] - t[0]);
    for (INT i = 1; i <= n - 3; ++i) {
        double q = h[i] / d[i];
        z[i + 1] = d[i + 2] - d[i + 1] - z[i] * q;
        d[i + 1] = 2.0 * (t[i + 2] - t[i]) - h[i] * q;
    }
    z[n - 2] -= h[n - 2] * z[n - 1];
    for (INT i = n - 2; i >= 1; --i)
        z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

double CSplineRun::ValueAt(const double* t, const double* v, const double* z, INT n, double s)
{
    INT i = 0;
    INT j = n - 1;
    while (i < j) {
        INT k = (i + j) / 2;
        if (t[k] < s)
            i = k + 1;
        else
            j = k;
    }
    // The search stops at the first knot not below s; its segment begins one knot earlier.
    if (i > 0)
        --i;
    double h = t[i + 1] - t[i];
    if (h == 0.0)
        return v[i];
    double e = s - t[i];
    return (((z[i + 1] - z[i]) * e / h + 3.0 * z[i]) * e
            + ((v[i + 1] - v[i]) / h - (2.0 * z[i] + z[i + 1]) * h)) * e
        + v[i];
}

BOOL CSplineRun::Evaluate(INT nFrame, double& x, double& y) const
{
    // Before the first key, or with no points, x and y stay untouched.
    INT i = -1;
    for (INT k = 0; k < m_n; ++k) {
        if (m_pF[k] <= nFrame)
            i = k;
    }
    if (i < 0)
        return FALSE;
    if (m_pF[i] == nFrame || i == m_n - 1) {
        x = m_pX[i];
        y = m_pY[i];
        return TRUE;
    }
    // Between keys the parameter grows linearly: frame 15 between keys 10 and 20 at parameters 0
    // and 0.5 gives 0.25.
    double span = double(m_pF[i + 1]) - double(m_pF[i]);
    double s = m_pT[i] + (m_pT[i + 1] - m_pT[i]) * (double(nFrame) - double(m_pF[i])) / span;
    x = ValueAt(m_pT, m_pX, m_pX2, m_n, s);
    y = ValueAt(m_pT, m_pY, m_pY2, m_n, s);
    return TRUE;
}
