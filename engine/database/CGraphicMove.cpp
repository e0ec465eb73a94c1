/*
 * Turns a motion text and a placement's borrowed key arrays into a position for a given frame.
 * Setting the text, the keys or the type first discards the spline runs and random items and then
 * builds those that the type needs. Evaluation only reads the runs, while random items carry their
 * state from one call to the next. The path owns its runs and items through untyped arrays, so
 * they are cast back before they are deleted or used. Item positions live apart from the items, as
 * x, y pairs in one array sized by the item count, and outlast a rebuild.
 */
#include "engine/database/CGraphicMove.h"

#include "engine/database/CRandomMoveItem.h"
#include "engine/database/CSplineRun.h"
#include "engine/database/KeyLine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The integer after the first occurrence of the tag, or nDefault.
INT TagValue(const CString& text, LPCTSTR tag, INT nDefault)
{
    // The tags need no fixed order, since each lookup searches the whole text: in "RMType1,RML40"
    // the tag RML is found after the comma, its three characters are skipped and "40" goes to
    // ReadKeyInt.
    int at = text.Find(tag);
    if (at < 0)
        return nDefault;
    return ReadKeyInt(text.Mid(at + int(std::strlen(tag))));
}

INT BoundItemCount(INT n)
{
    // A count of 0 or -3 becomes 1 and 80 becomes 50, so random motion is built with at least one
    // item.
    return std::max<INT>(1, std::min<INT>(CGraphicMove::kMaxRandomItems, n));
}

} // namespace

CGraphicMove::CGraphicMove() = default;

CGraphicMove::CGraphicMove(const CGraphicMove& other)
{
    // The key pointers are still null here, so Copy takes over the other's finished runs instead
    // of building its own.
    Copy(other);
}

CGraphicMove::~CGraphicMove()
{
    Clear();
}

void CGraphicMove::Clear()
{
    for (INT_PTR i = 0; i < m_SplineRuns.GetSize(); ++i)
        delete static_cast<CSplineRun*>(m_SplineRuns[i]);
    m_SplineRuns.RemoveAll();
    for (INT_PTR i = 0; i < m_RandomItems.GetSize(); ++i)
        delete static_cast<CRandomMoveItem*>(m_RandomItems[i]);
    m_RandomItems.RemoveAll();
    // The count follows the emptied array. The positions are left, so a rebuild with the same
    // number of items goes on from the same points.
    m_nRandomItemCount = 0;
}

void CGraphicMove::Copy(const CGraphicMove& other)
{
    // Clear would otherwise delete the very runs and items that are to be copied.
    if (&other == this)
        return;
    Clear();
    m_nType = other.m_nType;
    m_dX = other.m_dX;
    m_dY = other.m_dY;
    m_MotionText = other.m_MotionText;
    // The other's key arrays belong to its owner and may go before this
    // copy does; a bound copy keeps its own and builds its runs from them.
    if (m_pKeyFrames != nullptr && m_pKeyLines != nullptr) {
        if (m_nType == kSpline)
            BuildSplineRuns();
    } else {
        for (INT_PTR i = 0; i < other.m_SplineRuns.GetSize(); ++i) {
            CSplineRun* run = new CSplineRun;
            m_SplineRuns.Add(run);
            run->Copy(*static_cast<const CSplineRun*>(other.m_SplineRuns[i]));
        }
    }
    for (INT_PTR i = 0; i < other.m_RandomItems.GetSize(); ++i) {
        CRandomMoveItem* item = new CRandomMoveItem;
        m_RandomItems.Add(item);
        item->Copy(*static_cast<const CRandomMoveItem*>(other.m_RandomItems[i]));
    }
    m_nRandomItemCount = INT(m_RandomItems.GetSize());
    // Sizing must follow the count, since it allots two cells to each item. The loop after it
    // stops at the shorter of the two arrays.
    SizeItemPositions();
    for (INT_PTR i = 0; i < m_ItemPositions.GetSize() && i < other.m_ItemPositions.GetSize(); ++i)
        m_ItemPositions.SetAt(i, other.m_ItemPositions.GetAt(i));
    m_bRunning = other.m_bRunning;
    m_nRandomFrameCount = other.m_nRandomFrameCount;
    m_nAreaWidth = other.m_nAreaWidth;
    m_nAreaHeight = other.m_nAreaHeight;
}

// Differences in keys, text, positions or later items are not reported. Item 0 can stand for the
// rest because SetType and Rebuild start all items from the same parameters.
BOOL CGraphicMove::IsChanged(const CGraphicMove& other) const
{
    if (m_nType != other.m_nType || m_nRandomItemCount != other.m_nRandomItemCount)
        return TRUE;
    if (m_nType != kRandom || m_nRandomItemCount == 0)
        return FALSE;
    // The counts are equal and not zero at this point, so both paths have an item 0.
    const CRandomMoveItem* a = GetRandomItem(0);
    const CRandomMoveItem* b = other.GetRandomItem(0);
    return a->m_RMType != b->m_RMType || a->m_RML != b->m_RML || a->m_RMB != b->m_RMB
        || a->m_RMTL != b->m_RMTL || a->m_RMTB != b->m_RMTB || a->m_dVelocityX != b->m_dVelocityX
        || a->m_dVelocityY != b->m_dVelocityY;
}

// pTemplate must not be an item of this path, because Clear deletes those before the template is
// copied. A type other than spline or random leaves both lists empty and is evaluated as linear
// motion.
void CGraphicMove::SetType(INT nType, const CRandomMoveItem* pTemplate, INT nCount)
{
    Clear();
    m_nType = nType;
    if (nType == kSpline) {
        BuildSplineRuns();
    } else if (nType == kRandom) {
        CRandomMoveItem defaults;
        CreateItems(pTemplate != nullptr ? pTemplate : &defaults, BoundItemCount(nCount));
    }
    // Comes last, because the text takes its parameters and its count from the items just made.
    FormatMotionText(m_MotionText);
}

void CGraphicMove::SetMotionText(const CString& text)
{
    m_MotionText = text;
    Rebuild();
}

void CGraphicMove::SetKeys(const CUIntArray* pKeyFrames, const CStringArray* pKeyLines)
{
    m_pKeyFrames = pKeyFrames;
    m_pKeyLines = pKeyLines;
    Rebuild();
}

void CGraphicMove::Rebuild()
{
    Clear();
    // Without this tag the path keeps the type it had. 15 is the length of the tag, so the number
    // right behind it is read.
    int at = m_MotionText.Find("GraphicMoveType");
    if (at >= 0)
        m_nType = ReadKeyInt(m_MotionText.Mid(at + 15));
    if (m_nType == kSpline) {
        BuildSplineRuns();
    } else if (m_nType == kRandom) {
        // The items get the values as params holds them after SetParams, not the raw numbers of
        // the text. RMTL and RMTB default to -1, which keeps a missing tag distinct from a written
        // 0.
        CRandomMoveItem params;
        params.SetParams(TagValue(m_MotionText, "RMType", 0), TagValue(m_MotionText, "RML", 0),
                         TagValue(m_MotionText, "RMB", 0), TagValue(m_MotionText, "RMTL", -1),
                         TagValue(m_MotionText, "RMTB", -1));
        INT count = BoundItemCount(TagValue(m_MotionText, "RMNITEMS", 1));
        for (INT i = 0; i < count; ++i) {
            CRandomMoveItem* item = new CRandomMoveItem;
            m_RandomItems.Add(item);
            item->SetParams(params.m_RMType, params.m_RML, params.m_RMB, params.m_RMTL, params.m_RMTB);
        }
        m_nRandomItemCount = count;
        SizeItemPositions();
    }
}

void CGraphicMove::FormatMotionText(CString& out) const
{
    // The points of such motion come from the keys, so the type is all there is to write: spline
    // motion gives "GraphicMoveType1,".
    if (m_nType != kRandom) {
        out.Format("GraphicMoveType%d,", m_nType);
        return;
    }
    CRandomMoveItem defaults;
    // Without items the parameters of a new item are written with a count of 0, which Rebuild
    // later raises to 1.
    const CRandomMoveItem* item = m_nRandomItemCount > 0 ? GetRandomItem(0) : &defaults;
    out.Format("GraphicMoveType%d,RMType%d,RML%d,RMB%d,RMTL%d,RMTB%d,RMNITEMS%d", m_nType, item->m_RMType,
               item->m_RML, item->m_RMB, item->m_RMTL, item->m_RMTB, m_nRandomItemCount);
}

void CGraphicMove::Evaluate(INT nFrame, CMotionHost* pHost)
{
    if (m_nType == kRandom) {
        SizeItemPositions();
        // Item 3 uses cells 6 and 7: its point is read, stepped and stored again. The path's own
        // position ends up as that of the last item.
        for (INT i = 0; i < m_nRandomItemCount; ++i) {
            double x = m_ItemPositions.GetAt(2 * i);
            double y = m_ItemPositions.GetAt(2 * i + 1);
            GetRandomItem(i)->Step(nFrame, x, y, pHost);
            m_ItemPositions.SetAt(2 * i, x);
            m_ItemPositions.SetAt(2 * i + 1, y);
            m_dX = x;
            m_dY = y;
        }
        return;
    }
    if (m_nType == kSpline) {
        BOOL covered = FALSE;
        for (INT_PTR i = 0; i < m_SplineRuns.GetSize(); ++i) {
            const CSplineRun* run = static_cast<const CSplineRun*>(m_SplineRuns[i]);
            // The end frame is excluded. With keys at 10, 20 and 30 the run gives frames 10 to 29,
            // and frame 30 falls to EvaluateLinear, which yields the key's own point.
            if (run->GetCount() > 0 && run->GetFirstFrame() <= nFrame && nFrame < run->GetLastFrame())
                covered = run->Evaluate(nFrame, m_dX, m_dY) || covered;
        }
        if (covered)
            return;
    }
    // Linear motion, the frames that no spline run covers, and types this
    // program does not know.
    EvaluateLinear(nFrame);
}

void CGraphicMove::EvaluateLinear(INT nFrame)
{
    INT n = KeyCount();
    INT i = -1;
    // Counting the keys at or before nFrame gives the index of the current key only if the frames
    // ascend.
    for (INT k = 0; k < n; ++k) {
        if (INT(m_pKeyFrames->GetAt(k)) <= nFrame)
            ++i;
    }
    // Before the frame of key 1 there is no point to use, so the position stays as it was.
    if (i <= 0)
        return;
    const CKeyLineValues& from = m_KeyValues.Get(*m_pKeyLines, i);
    double px = from.dMoveX, py = from.dMoveY;
    if (i + 1 < n) {
        const CKeyLineValues& to = m_KeyValues.Get(*m_pKeyLines, i + 1);
        const double qx = to.dMoveX, qy = to.dMoveY;
        // With x going from 100 at frame 10 to 200 at frame 20, frame 14 gives 100 + 4 * 100 / 10
        // = 140. After the last key its point is held.
        double fi = INT(m_pKeyFrames->GetAt(i));
        double span = double(INT(m_pKeyFrames->GetAt(i + 1))) - fi;
        if (span != 0.0) {
            px += (nFrame - fi) * (qx - px) / span;
            py += (nFrame - fi) * (qy - py) / span;
        }
    }
    m_dX = px;
    m_dY = py;
}

void CGraphicMove::RestartRandom(INT nIgnored)
{
    // The flag is set for every type, before the type is tested. The items are only marked; their
    // positions stay.
    m_bRunning = 1;
    if (m_nType != kRandom)
        return;
    for (INT i = 0; i < m_nRandomItemCount; ++i)
        GetRandomItem(i)->m_nRestart = 1;
}

void CGraphicMove::ResetRandomItems(INT nFrameCount, const SIZE* pArea, CMotionHost* pHost)
{
    // If no count is stored either, the call ends before the area is taken over, so pArea is
    // ignored as well.
    if (nFrameCount == -1) {
        nFrameCount = m_nRandomFrameCount;
        if (nFrameCount == -1)
            return;
    }
    if (pArea != nullptr) {
        m_nAreaWidth = pArea->cx;
        m_nAreaHeight = pArea->cy;
    }
    // Count and area are remembered whatever the type, for later calls that pass -1 or null.
    m_nRandomFrameCount = nFrameCount;
    if (m_nType != kRandom)
        return;
    SizeItemPositions();
    const SIZE area = {m_nAreaWidth, m_nAreaHeight};
    for (INT i = 0; i < m_nRandomItemCount; ++i) {
        double x = m_ItemPositions.GetAt(2 * i);
        double y = m_ItemPositions.GetAt(2 * i + 1);
        GetRandomItem(i)->Start(0, nFrameCount, pHost, area, 0, x, y);
        m_ItemPositions.SetAt(2 * i, x);
        m_ItemPositions.SetAt(2 * i + 1, y);
    }
}

const CSplineRun* CGraphicMove::GetSplineRun(INT i) const
{
    if (i < 0 || i >= m_SplineRuns.GetSize())
        return nullptr;
    return static_cast<const CSplineRun*>(m_SplineRuns[i]);
}

CRandomMoveItem* CGraphicMove::GetRandomItem(INT i) const
{
    if (i < 0 || i >= m_RandomItems.GetSize())
        return nullptr;
    return static_cast<CRandomMoveItem*>(m_RandomItems[i]);
}

void CGraphicMove::GetItemPosition(INT i, double& x, double& y) const
{
    x = 0.0;
    y = 0.0;
    // Both cells of the pair must exist: 3 items have 6 cells, so index 2 with cells 4 and 5
    // passes and index 3 fails.
    if (i < 0 || 2 * INT_PTR(i) + 1 >= m_ItemPositions.GetSize())
        return;
    x = m_ItemPositions.GetAt(2 * i);
    y = m_ItemPositions.GetAt(2 * i + 1);
}

void CGraphicMove::SetItemPosition(INT i, double x, double y)
{
    if (i < 0 || 2 * INT_PTR(i) + 1 >= m_ItemPositions.GetSize())
        return;
    m_ItemPositions.SetAt(2 * i, x);
    m_ItemPositions.SetAt(2 * i + 1, y);
}

INT CGraphicMove::KeyCount() const
{
    if (m_pKeyFrames == nullptr || m_pKeyLines == nullptr)
        return 0;
    // An index below the smaller size is valid in both arrays, even while their lengths differ.
    return INT(std::min(m_pKeyFrames->GetSize(), m_pKeyLines->GetSize()));
}

// Runs through the move points of keys 1 to n - 1 (key 0 is the header). A
// point that repeats the previous one ends the current run, which is kept
// when it has at least 3 points, and starts the next run.
void CGraphicMove::BuildSplineRuns()
{
    INT n = KeyCount();
    // Three keys hold only two points, too few for a run. Runs are added to the list, so callers
    // must have cleared it before.
    if (n <= 3)
        return;
    std::vector<double> xs, ys;
    std::vector<INT> fs;
    auto store = [&] {
        if (xs.size() >= 3) {
            CSplineRun* run = new CSplineRun(xs.data(), ys.data(), fs.data(), INT(xs.size()));
            m_SplineRuns.Add(run);
        }
        xs.clear();
        ys.clear();
        fs.clear();
    };
    for (INT i = 1; i < n; ++i) {
        double x, y;
        ParseMovePoint(m_pKeyLines->GetAt(i), x, y);
        // Points A, B, C at frames 10, 20, 30 and C, D, E at 40, 50, 60 give two runs. Between
        // them linear motion from C to C stands still.
        if (!xs.empty() && x == xs.back() && y == ys.back())
            store();
        xs.push_back(x);
        ys.push_back(y);
        fs.push_back(INT(m_pKeyFrames->GetAt(i)));
    }
    // The last run has no repeated point behind it that would close it.
    store();
}

void CGraphicMove::CreateItems(const CRandomMoveItem* pTemplate, INT nCount)
{
    for (INT i = 0; i < nCount; ++i) {
        CRandomMoveItem* item = new CRandomMoveItem;
        m_RandomItems.Add(item);
        item->Copy(*pTemplate);
    }
    m_nRandomItemCount = nCount;
    SizeItemPositions();
}

void CGraphicMove::SizeItemPositions()
{
    // While the count is unchanged the points are left alone, so calling this at every evaluation
    // does no harm to them.
    if (m_ItemPositions.GetSize() != 2 * INT_PTR(m_nRandomItemCount))
        m_ItemPositions.SetSize(2 * INT_PTR(m_nRandomItemCount));
}
