// Evaluates arbitrary key scripts at a frame for every kind of medium that
// needs no display: a sound, a movie without a stream and a picture sequence
// without pictures. The first three bytes choose the medium's length, the
// sequence's interval and the frame rate; the rest is the script.
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"

#include <climits>
#include <cstdint>

namespace {

void Evaluate(CObjectData& material, const CString& script)
{
    CProgramData p;
    p.SetData(0, "", "", "", script, CByteArray(), &material);
    const INT n = p.GetKeyCount();
    for (INT i = 0; i < n && i < 64; ++i) {
        INT f = INT(p.GetKeyFrames()[i]);
        for (INT frame : {f, f > INT_MIN ? f - 1 : f, f < INT_MAX ? f + 1 : f}) {
            p.SeekFrame(frame, 0, TRUE);
            POINT pt;
            p.GetMovePointAt(frame, pt);
            p.GetPictureIndexAt(frame);
        }
    }
    for (INT frame : {0, 1, INT_MAX, INT_MIN}) {
        p.SeekFrame(frame, 0, TRUE);
        RECT rc;
        p.GetBoundingRect(rc);
        DRAWRECT item;
        p.GetItemRect(item, 2.0, -1.0, 0);
    }
    p.DriveMedia();
    p.GetFrameFlags(n > 0 ? INT(p.GetKeyFrames()[0]) : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 16384)
        return 0;
    const double oldFrameTime = g_dFrameTime;
    static const double rates[] = {50.0, 33.333, 1000.0, 0.0, 1.0e-9, -5.0};
    g_dFrameTime = rates[data[2] % 6];
    CString script(reinterpret_cast<const char*>(data + 3), int(size - 3));

    CObjectData sound;
    sound.m_pSound = new CSoundClip();
    sound.m_pSound->m_Length = LONG(data[0]) * 40;
    Evaluate(sound, script);

    CObjectData movie;
    movie.m_pMovie = new CMovieClip();
    movie.m_pMovie->m_Length = LONG(data[0]) * 40;
    movie.m_pGraphicMove = new CGraphicMove();
    Evaluate(movie, script);

    CObjectData flipBook;
    flipBook.m_pContinuousPicture = new CContinuousPicture();
    flipBook.m_pContinuousPicture->m_Interval = INT(data[1]) - 8;
    flipBook.m_pContinuousPicture->m_KeyPositionFlag = data[1] & 1;
    flipBook.m_pGraphicMove = new CGraphicMove();
    Evaluate(flipBook, script);

    g_dFrameTime = oldFrameTime;
    return 0;
}
