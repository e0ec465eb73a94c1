// One curve of spline motion: a natural cubic spline through the move
// points of consecutive keys, parameterised by the chord length. The points,
// their curve parameters, the two spline tables and the key frames live in
// one global-heap block of n * 44 bytes.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/Types.h"

class CSplineRun : public CObject {
public:
    CSplineRun() = default;
    // Copies the n points and computes the parameters and spline tables.
    // Fewer than 3 points give an empty run. Throws CMemoryException* when
    // the block cannot be allocated.
    CSplineRun(const double* pX, const double* pY, const INT* pFrames, INT n);
    ~CSplineRun() override;

    void Copy(const CSplineRun& other);
    void Free();

    // Position at a frame: the point of the last key at or before the frame
    // when the frame is a key frame or after the last point, else the curve
    // between that key and the next, with time running linearly in the curve
    // parameter. FALSE (position untouched) for an empty run or a frame
    // before the first point.
    BOOL Evaluate(INT nFrame, double& x, double& y) const;

    INT GetCount() const { return m_n; }
    INT GetFirstFrame() const { return m_n > 0 ? m_pF[0] : 0; }
    INT GetLastFrame() const { return m_n > 0 ? m_pF[m_n - 1] : 0; }
    const double* GetX() const { return m_pX; }
    const double* GetY() const { return m_pY; }
    const double* GetT() const { return m_pT; }
    const INT* GetFrames() const { return m_pF; }

private:
    void Allocate(INT n);
    static void BuildTable(const double* t, const double* v, double* z, INT n);
    static double ValueAt(const double* t, const double* v, const double* z, INT n, double s);

    void* m_pBlock = nullptr;
    double* m_pX = nullptr;
    double* m_pY = nullptr;
    double* m_pT = nullptr;
    double* m_pX2 = nullptr;
    double* m_pY2 = nullptr;
    INT* m_pF = nullptr;
    INT m_n = 0;
};
