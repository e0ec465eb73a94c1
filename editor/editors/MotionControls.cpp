/*
 * Translates between a CGraphicMove and the dialog's motion controls. On opening, the material's
 * motion is copied for the editor and its first random item presets the combo boxes; on OK, the
 * checks and combo selections are turned back into a motion. Combo positions serve directly as
 * indexes into the two tables below, so table order and combo order have to agree.
 */
#include "editor/editors/MotionControls.h"

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CRandomMoveItem.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CDialog.h"
#include "resources/editor/resource.h"

#include <cstdlib>

namespace {
// The position of a text is its pattern type, passed to SetParams as selected. Reordering the
// texts would change what existing motions show, and kPatternCount must follow the array's length.
const char* const kPatterns[] = {
    "画面内を移動します。",       "画面内を飛び跳ねます。",       "床に跳ね返ります。",
    "床に跳ね返るが徐々に弱まる。", "雨のように上から下へ降る",     "雨のように左上から右下へ降る",
    "雨のように右上から左下へ降る", "下から上へのぼる",
};
const int kPatternCount = 8;

struct Speed {
    int rml, rmb, rmtl, rmtb;
};
// Presetting recognises a speed by rmtb alone, so each row needs an rmtb of its own.
const Speed kSpeeds[] = {{50, 70, 800, 1000}, {100, 120, 1500, 2000}, {150, 170, 2000, 2500}};
const int kSpeedCount = 3;

LRESULT Send(CDialog* pDlg, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendDlgItemMessage(pDlg->m_hWnd, id, msg, w, l);
}

void Enable(CDialog* pDlg, int id, BOOL enable)
{
    if (CWnd* w = pDlg->GetDlgItem(id)) {
        w->EnableWindow(enable);
        w->Invalidate();
    }
}
} // namespace

const char* RandomPatternText(int nType)
{
    return nType >= 0 && nType < kPatternCount ? kPatterns[nType] : nullptr;
}

void InitMotionControls(CDialog* pDlg, const CRandomMoveItem* pItem, int nCount)
{
    // Each deletion at 0 moves the rest up. The combo may hold at most five entries beforehand;
    // any left over would shift the patterns away from their type numbers.
    for (int i = 0; i < 5; ++i)
        Send(pDlg, IDC_MAT_TYPE, CB_DELETESTRING, 0);
    for (const char* text : kPatterns)
        Send(pDlg, IDC_MAT_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));

    CRandomMoveItem defaults;
    if (!pItem)
        pItem = &defaults;
    Send(pDlg, IDC_MAT_TYPE, CB_SETCURSEL, static_cast<WPARAM>(pItem->m_RMType));
    ShowMotionDescription(pDlg);

    // An item with m_RMTB 2000 selects row 1; a value in no row leaves -1, which clears the
    // selection.
    int speed = -1;
    for (int i = 0; i < kSpeedCount; ++i)
        if (kSpeeds[i].rmtb == pItem->m_RMTB)
            speed = i;
    Send(pDlg, IDC_MAT_SPEED, CB_SETCURSEL, static_cast<WPARAM>(speed));

    if (nCount < 1 || nCount > CGraphicMove::kMaxRandomItems)
        nCount = 1;
    CString text;
    text.Format("%d", nCount);
    LRESULT index = Send(pDlg, IDC_MAT_COUNT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    // A count missing from the list, such as one typed by hand, is inserted at the top so that it
    // can be selected.
    if (index == CB_ERR)
        index = Send(pDlg, IDC_MAT_COUNT, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    Send(pDlg, IDC_MAT_COUNT, CB_SETCURSEL, static_cast<WPARAM>(index));
}

void ShowMotionDescription(CDialog* pDlg)
{
    int sel = static_cast<int>(Send(pDlg, IDC_MAT_TYPE, CB_GETCURSEL));
    const char* text = RandomPatternText(sel);
    pDlg->SetDlgItemText(IDC_MAT_DESCRIPTION, text ? text : "");
}

int ReadMotionControls(CDialog* pDlg, CGraphicMove* pMove)
{
    CString text;
    pDlg->GetDlgItemText(IDC_MAT_COUNT, text);
    // atoi gives 0 for empty or non-numeric text, which the range test refuses. The refusal comes
    // before pMove is touched, so the old motion survives.
    int count = std::atoi(text);
    if (count < 1 || count > CGraphicMove::kMaxRandomItems) {
        AfxMessageBox("１以上５０以下の数字をランダムの個数に設定して下さい。");
        return 1;
    }
    CRandomMoveItem* item = new CRandomMoveItem;
    int speed = static_cast<int>(Send(pDlg, IDC_MAT_SPEED, CB_GETCURSEL));
    if (speed >= 0 && speed < kSpeedCount) {
        int type = static_cast<int>(Send(pDlg, IDC_MAT_TYPE, CB_GETCURSEL));
        const Speed& s = kSpeeds[speed];
        item->SetParams(type, s.rml, s.rmb, s.rmtl, s.rmtb);
    }
    // The item is deleted right after this call, so SetType must not hold on to the pointer.
    pMove->SetType(CGraphicMove::kRandom, item, count);
    delete item;
    return 0;
}

void EnableMotionControls(CDialog* pDlg)
{
    BOOL random = pDlg->IsDlgButtonChecked(IDC_MAT_RANDOM) == BST_CHECKED;
    Enable(pDlg, IDC_MAT_SMOOTH, !random);
    Enable(pDlg, IDC_MAT_TYPE, random);
    Enable(pDlg, IDC_MAT_COUNT, random);
    Enable(pDlg, IDC_MAT_SPEED, random);
}

int ApplyMotionChoice(CDialog* pDlg, CGraphicMove* pMove, int& nMotionType)
{
    // Random is tested first, so a smooth check that is still ticked but disabled has no effect.
    // With neither ticked, the motion becomes linear.
    if (pDlg->IsDlgButtonChecked(IDC_MAT_RANDOM) == BST_CHECKED) {
        if (ReadMotionControls(pDlg, pMove) != 0)
            return 1;
        nMotionType = CGraphicMove::kRandom;
    } else if (pDlg->IsDlgButtonChecked(IDC_MAT_SMOOTH) == BST_CHECKED) {
        pMove->SetType(CGraphicMove::kSpline, nullptr, 0);
        nMotionType = CGraphicMove::kSpline;
    } else {
        pMove->SetType(CGraphicMove::kLinear, nullptr, 0);
        nMotionType = CGraphicMove::kLinear;
    }
    return 0;
}

void TakeMaterialMotion(const CObjectData* pMaterial, int& nSmooth, int& nRandom, CGraphicMove*& pMove)
{
    // Without a material or a motion, the checks and the editor's own motion stay as they were.
    if (!pMaterial || !pMaterial->m_pGraphicMove)
        return;
    int type = pMaterial->m_pGraphicMove->GetType();
    nSmooth = type == CGraphicMove::kSpline ? 1 : 0;
    nRandom = type == CGraphicMove::kRandom ? 1 : 0;
    // The caller owns pMove, which must be null or allocated with new. It must not be the
    // material's own motion, since that would be deleted before being copied.
    delete pMove;
    pMove = new CGraphicMove(*pMaterial->m_pGraphicMove);
}

void InitMotionControlsFrom(CDialog* pDlg, const CGraphicMove* pMove)
{
    // The count is tested before item 0 is fetched. The fallback count of 0 is out of range and so
    // shows as "1".
    if (pMove && pMove->GetRandomItemCount() > 0 && pMove->GetRandomItem(0))
        InitMotionControls(pDlg, pMove->GetRandomItem(0), pMove->GetRandomItemCount());
    else
        InitMotionControls(pDlg, nullptr, 0);
}
