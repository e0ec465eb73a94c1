// The scene of the frame benchmarks: 200 placements on a 1920 x 1080 frame,
// moving pictures that fade and scale, keyed texts, a flip book and still
// pictures, with the key scripts of every placement.
#pragma once

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CTextSurface.h"
#include "platform/display/DisplayTestHooks.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace benchscene {

// Builds a repeatable scene and seeks it to a frame, so that benchmark runs work on the same data.
// The Scene constructor makes the materials first, then 200 programs that each borrow one of them
// through a raw pointer, and lists the programs in `list` in creation order. Evaluate then moves
// the programs to a chosen frame; it draws nothing itself. Contents come from loop indices alone,
// with no random source. The scene shares the global display device with its caller and creates
// one only if none exists.
const int W = 1920, H = 1080;

inline void Pattern(CDrawSurface& s, DWORD seed)
{
    BYTE* bits = static_cast<BYTE*>(s.Lock());
    for (DWORD y = 0; y < s.GetHeight(); ++y)
        for (DWORD x = 0; x < s.GetWidth(); ++x) {
            // The seed shifts the base colour and the position varies its low bits: seed 0 at x=1,
            // y=1 gives 0x00305070 ^ 16 = 0x00305060.
            DWORD v = (0x00305070 + seed * 0x00112233) ^ (x * 5 + y * 11);
            // Rows are stepped by the locked pitch, which may differ from width * 4. The four
            // bytes per pixel rely on the surface being 32 bits deep.
            std::memcpy(bits + LONG(y) * s.m_pLockDesc->lPitch + LONG(x) * 4, &v, 4);
        }
    s.Unlock(bits);
}

inline CGraphicMove* Linear()
{
    CGraphicMove* m = new CGraphicMove();
    m->SetMotionText("GraphicMoveType0,");
    m->Rebuild();
    return m;
}

struct Scene {
    // bFade: the moving pictures fade (opacity below 1) as well.
    explicit Scene(bool bFade)
    {
        // The scripts below are printed with %f, and a locale with a decimal comma would split one
        // number into two arguments.
        std::setlocale(LC_NUMERIC, "C");
        // A caller that set up the display itself keeps its device.
        if (!g_pDisplayDevice) {
            DDTestSetDesktopDepth(32);
            g_pDisplayDevice = new CDisplayDevice;
            ownsDevice = true;
        }
        target.reset(new CDrawSurface(W, H, 32));

        // Ten picture materials of 64 to 172 pixels.
        for (int i = 0; i < 10; ++i) {
            auto m = std::make_unique<CObjectData>();
            m->m_nKindCode = CObjectData::kindPicture;
            m->m_pPicture = new CDrawSurface(DWORD(64 + 12 * i), DWORD(48 + 10 * i), 32);
            Pattern(*m->m_pPicture, DWORD(i));
            m->m_pGraphicMove = Linear();
            // This pointer stays valid when `materials` grows, since only the owning unique_ptr
            // moves, not the object.
            pictures.push_back(m.get());
            materials.push_back(std::move(m));
        }
        // Texts.
        LOGFONT lf = {};
        lf.lfHeight = -24;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // The zeroed LOGFONT leaves the last byte as terminator, because strncpy stops one short
        // of the array.
        std::strncpy(lf.lfFaceName, "ＭＳ ゴシック", LF_FACESIZE - 1);
        for (int i = 0; i < 4; ++i) {
            auto m = std::make_unique<CObjectData>();
            m->m_nKindCode = CObjectData::kindText;
            m->m_pText = new CTextSurface();
            std::string text = "Scene text " + std::to_string(i) + " 12:34";
            m->m_pText->SetText(text.c_str(), &lf, RGB(255, 255, 255), RGB(0, 0, 0), 0);
            m->m_pGraphicMove = Linear();
            texts.push_back(m.get());
            materials.push_back(std::move(m));
        }
        // A flip book of eight 128 x 96 pictures.
        {
            auto m = std::make_unique<CObjectData>();
            m->m_nKindCode = CObjectData::kindContinuous;
            m->m_pContinuousPicture = new CContinuousPicture();
            m->m_pContinuousPicture->m_Interval = 100;
            m->m_pContinuousPicture->m_KeyPositionFlag = 0;
            for (int i = 0; i < 8; ++i) {
                CDrawSurface* s = new CDrawSurface(128, 96, 32);
                Pattern(*s, DWORD(20 + i));
                m->m_pContinuousPicture->Add(s);
            }
            m->m_pGraphicMove = Linear();
            flipBook = m.get();
            materials.push_back(std::move(m));
        }

        char line[512];
        for (int i = 0; i < 200; ++i) {
            CObjectData* material;
            std::string script = "key(0,hide)\r\n";
            // Positions spread over -960..959 and -540..539. Placement 10 starts at 970 - 960 =
            // 10, 530 - 540 = -10.
            const int x0 = (i * 97) % W - W / 2, y0 = (i * 53) % H - H / 2;
            const int x1 = (i * 61 + 400) % W - W / 2, y1 = (i * 89 + 300) % H - H / 2;
            if (i < 150) {
                material = pictures[size_t(i % 10)];
                // Differing moduli keep neighbours from sharing one animation. With fading,
                // placement 7 goes from scale 1.0, 1.0 and opacity 0.3 at key 1 to scale 0.75, 1.0
                // and opacity 0.8 at key 400.
                std::snprintf(line, sizeof line,
                              "key(1,show,move(%d,%d),mftion(%.3f,%.3f),opacity(%f))\r\n"
                              "key(400,show,move(%d,%d),mftion(%.3f,%.3f),opacity(%f))\r\n",
                              x0, y0, 0.5 + (i % 5) * 0.25, 0.5 + (i % 3) * 0.5, bFade ? 0.3 + (i % 7) * 0.1 : 1.0,
                              x1, y1, 1.5 - (i % 4) * 0.25, 1.0, bFade ? 1.0 - (i % 5) * 0.1 : 1.0);
            } else if (i < 190) {
                material = texts[size_t(i % 4)];
                std::snprintf(line, sizeof line, "key(1,show,move(%d,%d))\r\nkey(400,show,move(%d,%d))\r\n", x0, y0,
                              x1, y1);
            } else if (i == 190) {
                material = flipBook;
                std::snprintf(line, sizeof line, "key(1,show,move(%d,%d))\r\nkey(400,show,move(%d,%d))\r\n", 0, 0,
                              200, 100);
            } else {
                material = pictures[size_t(i % 10)];
                // Placements 191 to 199 get no second show key, so they have nothing to move
                // towards.
                std::snprintf(line, sizeof line, "key(1,show,move(%d,%d),mftion(1.0,1.0))\r\n", x0, y0);
            }
            script += line;
            auto p = std::make_unique<CProgramData>();
            p->SetData(DWORD(i), "", "", "", script.c_str(), CByteArray(), material);
            list.Add(p.get());
            programs.push_back(std::move(p));
        }
    }
    ~Scene()
    {
        // Borrowers go before owners: the list points at programs, and the programs were given
        // pointers to materials. The device goes last, after the surfaces.
        list.RemoveAll();
        programs.clear();
        materials.clear();
        target.reset();
        // A device that the caller supplied is left in place.
        if (ownsDevice) {
            delete g_pDisplayDevice;
            g_pDisplayDevice = nullptr;
            DDTestReset();
        }
    }

    std::unique_ptr<CDrawSurface> target;
    std::vector<std::unique_ptr<CObjectData>> materials;
    std::vector<CObjectData*> pictures, texts;
    CObjectData* flipBook = nullptr;
    std::vector<std::unique_ptr<CProgramData>> programs;
    CPtrArray list;
    bool ownsDevice = false;
};

inline void Evaluate(Scene& scene, INT frame)
{
    for (auto& p : scene.programs)
        p->SeekFrame(frame, 0, TRUE);
}

} // namespace benchscene
