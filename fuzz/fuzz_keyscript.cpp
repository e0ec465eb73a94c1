// Feeds arbitrary bytes to a placement as its key script: parsing, the key
// queries, moving, removing and writing keys, the scale reader and the
// store step that drops temporary keys.
#include "engine/database/CGraphicMove.h"
#include "engine/database/CProgramData.h"
#include "engine/database/KeyLine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    CString script(reinterpret_cast<const char*>(data), int(size));

    CProgramData p;
    p.ParseScript(script);
    // A linear path bound to the parsed keys reads their move points.
    p.m_pGraphicMove = new CGraphicMove();
    p.m_pGraphicMove->SetKeys(&p.m_KeyFrames, &p.m_KeyLines);
    INT n = p.GetKeyCount();
    for (INT i = 0; i < n; ++i) {
        INT f = INT(p.GetKeyFrames()[i]);
        p.FindKeyIndex(f);
        p.FindExactKey(f);
        double sx, sy, x, y;
        p.GetScaleAt(f, sx, sy);
        ParseMovePoint(p.GetKeyLines()[i], x, y);
        CString line = p.GetKeyLines()[i];
        RemoveCgrPosSetToken(line);
        p.m_pGraphicMove->Evaluate(f < 0x7FFFFFFF ? f + 1 : f, &p);
    }
    p.m_nCurrentFrame = n > 0 ? INT(p.GetKeyFrames()[n - 1]) : 0;
    p.CheckEffect();
    p.m_nEffectType = 1;
    p.m_nEffectTime = 1000;
    p.WriteKey(p.m_nCurrentFrame, TRUE);
    if (n > 1) {
        INT first = INT(p.GetKeyFrames()[0]);
        p.MoveKey(INT(p.GetKeyFrames()[n - 1]), first > -0x7FFFFFFF ? first - 1 : first);
        p.RemoveKeyAt(INT(p.GetKeyFrames()[0]));
    }
    p.WriteDB();
    return 0;
}
