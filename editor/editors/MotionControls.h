// The motion block shared by the material editors ("タイプ設定": the smooth
// and random checks, the pattern, count and speed combo boxes and the
// pattern's description), and the motion chosen on OK.
#pragma once

#include "platform/core/Types.h"

class CDialog;
class CGraphicMove;
class CObjectData;
class CRandomMoveItem;

// The description of a random pattern (RMType 0..7), null outside.
const char* RandomPatternText(int nType);

// Fills the pattern combo with the eight patterns and presets the controls
// from a random item and an item count (outside 1..50 shows "1").
void InitMotionControls(CDialog* pDlg, const CRandomMoveItem* pItem, int nCount);
// The selected pattern's text into the description field.
void ShowMotionDescription(CDialog* pDlg);
// Checks the count (1..50, else the message and 1) and makes pMove a random
// motion of that many items with the chosen pattern and speed; 0 on success.
int ReadMotionControls(CDialog* pDlg, CGraphicMove* pMove);
// "タイプ移動" ticked: the combo boxes on and the smooth check off; else the
// reverse.
void EnableMotionControls(CDialog* pDlg);
// The motion chosen on OK from the two checks: random (ReadMotionControls),
// smooth or linear. The type goes to nMotionType; 1 when the count was
// refused (the dialog stays open), else 0.
int ApplyMotionChoice(CDialog* pDlg, CGraphicMove* pMove, int& nMotionType);
// Presets the two checks from the material's motion type and copies its
// motion into *ppMove (replacing the editor's own).
void TakeMaterialMotion(const CObjectData* pMaterial, int& nSmooth, int& nRandom, CGraphicMove*& pMove);
// InitMotionControls with the motion's first random item and its count, or
// a default item and 0 when it has none.
void InitMotionControlsFrom(CDialog* pDlg, const CGraphicMove* pMove);
