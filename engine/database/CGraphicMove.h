// The motion path of a material: how its placements move between the move
// points of their keys. Type 0 runs in straight lines, type 1 along natural
// cubic splines through the points, type 2 replaces the keys by randomly
// moving items. A material owns one path as its template; every placement
// of a visual material owns a copy bound to its own key arrays.
#pragma once

#include "engine/database/CDoubleArray.h"
#include "engine/database/CKeyLineCache.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CMotionHost;
class CRandomMoveItem;
class CSplineRun;

class CGraphicMove {
public:
    enum { kLinear = 0, kSpline = 1, kRandom = 2 };
    // Random items a path holds at most (the editors offer 1 to 50).
    enum { kMaxRandomItems = 50 };

    CGraphicMove();
    // The other's motion, runs and items, but not its key arrays: a copy is
    // unbound until its owner hands it keys (SetKeys).
    CGraphicMove(const CGraphicMove& other);
    CGraphicMove& operator=(const CGraphicMove&) = delete;
    ~CGraphicMove();

    // Deletes the spline runs and the random items; the item positions stay.
    void Clear();
    // As the copy constructor; a bound path keeps its own keys and builds
    // its spline runs from them.
    void Copy(const CGraphicMove& other);
    // 1 when the type or the item count differ or, for random motion, item
    // 0's parameters or velocity.
    BOOL IsChanged(const CGraphicMove& other) const;

    // Sets the type and rebuilds; random motion gets nCount copies of the
    // template (1 to kMaxRandomItems). The motion text follows the new
    // motion, so a later rebuild keeps it.
    void SetType(INT nType, const CRandomMoveItem* pTemplate, INT nCount);
    void SetMotionText(const CString& text);
    // Borrows the owning placement's key arrays (null for none) and
    // rebuilds. The arrays must outlive the binding.
    void SetKeys(const CUIntArray* pKeyFrames, const CStringArray* pKeyLines);
    // Parses the motion text and rebuilds the runs or items.
    void Rebuild();
    void FormatMotionText(CString& out) const;

    // Sets the position for the frame; pHost is the placement (may be null).
    void Evaluate(INT nFrame, CMotionHost* pHost);
    void EvaluateLinear(INT nFrame);

    void RestartRandom(INT nIgnored);
    // nFrameCount -1 reuses the last count (nothing happens when there is
    // none); pArea null keeps the last area.
    void ResetRandomItems(INT nFrameCount, const SIZE* pArea, CMotionHost* pHost);

    INT GetType() const { return m_nType; }
    BOOL IsRunning() const { return m_bRunning != 0; }
    double GetX() const { return m_dX; }
    double GetY() const { return m_dY; }
    void SetPosition(double x, double y)
    {
        m_dX = x;
        m_dY = y;
    }
    const CString& GetMotionText() const { return m_MotionText; }
    INT GetRandomFrameCount() const { return m_nRandomFrameCount; }
    SIZE GetArea() const { return SIZE{m_nAreaWidth, m_nAreaHeight}; }

    INT GetSplineRunCount() const { return INT(m_SplineRuns.GetSize()); }
    const CSplineRun* GetSplineRun(INT i) const;
    INT GetRandomItemCount() const { return m_nRandomItemCount; }
    CRandomMoveItem* GetRandomItem(INT i) const;
    // The point of random item i ((0, 0) for an index without a cell).
    void GetItemPosition(INT i, double& x, double& y) const;
    void SetItemPosition(INT i, double x, double y);

private:
    void BuildSplineRuns();
    void CreateItems(const CRandomMoveItem* pTemplate, INT nCount);
    void SizeItemPositions();
    INT KeyCount() const;

    BYTE m_bRunning = 0;
    INT m_nType = kLinear;
    INT m_nRandomFrameCount = -1;
    INT m_nAreaWidth = 0;
    INT m_nAreaHeight = 0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    const CUIntArray* m_pKeyFrames = nullptr;
    const CStringArray* m_pKeyLines = nullptr;
    CString m_MotionText;
    CObArray m_SplineRuns;
    CObArray m_RandomItems;
    INT m_nRandomItemCount = 0;
    CDoubleArray m_ItemPositions;
    // The move points of the bound key lines, each line read once.
    CKeyLineCache m_KeyValues;
};
